// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Headless Chromium for the page's tests and benchmark: found on the PATH (or given), started with
// a fresh profile and no background networking, each page offline and watched for console errors
// and for any request that leaves the machine.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const puppeteer = require('puppeteer-core');

function findChromium(given) {
  if (given) return given;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome', 'google-chrome-stable']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch (e) {
      // not this one
    }
  }
  throw new Error('no Chromium found on the PATH; give it with --chromium PATH');
}

// options.env: the browser's environment (default: this process's), e.g. another font set.
async function launch(chromium, options = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zzh-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--no-first-run', `--user-data-dir=${profile}`,
    // Any host name fails to resolve: nothing can reach the network even if the page tried.
    '--host-resolver-rules=MAP * ~NOTFOUND',
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: findChromium(chromium), headless: true, args, env: options.env });
  browser.profile = profile;
  return browser;
}

async function close(browser) {
  await browser.close();
  fs.rmSync(browser.profile, { recursive: true, force: true });
}

// What a page did that it must not: console errors, uncaught exceptions (page and workers), and
// requests for anything but the page's own file, blob: and data: URLs.
function watch(page, problems) {
  const local = /^(file|blob|data):/;
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push(`console error: ${m.text()}`);
  });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('request', (r) => {
    if (!local.test(r.url())) problems.push(`request: ${r.url()}`);
  });
  page.on('workercreated', (worker) => {
    worker.on('console', (m) => {
      if (m.type() === 'error') problems.push(`worker console error: ${m.text()}`);
    });
  });
}

// A page of the given browser context with the page file loaded and ready.
async function openPage(context, pageFile, problems) {
  const page = await context.newPage();
  watch(page, problems);
  await page.setOfflineMode(true);
  await page.goto('file://' + path.resolve(pageFile));
  await page.waitForFunction(() => document.documentElement.dataset.state === 'ready', { timeout: 30000 });
  return page;
}

module.exports = { launch, close, watch, openPage, findChromium };
