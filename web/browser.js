// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Headless Chromium or Firefox for the page's tests and benchmark: found on the PATH (or given),
// started with a fresh profile and no background networking, each page offline and watched for
// console errors and for any request that leaves the machine. Chromium is driven over its DevTools
// protocol, Firefox over WebDriver BiDi.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const puppeteer = require('puppeteer-core');

const candidates = {
  chromium: ['chromium', 'chromium-browser', 'google-chrome', 'google-chrome-stable'],
  firefox: ['firefox-esr', 'firefox'],
};

function findBrowser(kind, given) {
  if (given) return given;
  for (const name of candidates[kind]) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch (e) {
      // not this one
    }
  }
  throw new Error(`no ${kind} found on the PATH; give it with --${kind} PATH`);
}

const findChromium = (given) => findBrowser('chromium', given);

// Starts the browser. options: kind ('chromium', the default, or 'firefox'), path (its program),
// env (its environment, e.g. another font set). Firefox saves downloads into browser.downloads
// without asking and lets the page read the clipboard it wrote.
async function launch(given, options = {}) {
  const kind = options.kind || 'chromium';
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), `zzh-${kind}-`));
  let browser;
  if (kind === 'firefox') {
    const downloads = path.join(profile, 'downloads');
    fs.mkdirSync(downloads);
    browser = await puppeteer.launch({
      browser: 'firefox', executablePath: findBrowser('firefox', given), headless: true, env: options.env,
      extraPrefsFirefox: {
        'browser.download.dir': downloads, 'browser.download.folderList': 2, 'browser.download.useDownloadDir': true,
        'browser.download.always_ask_before_handling_new_types': false, 'browser.download.alwaysOpenPanel': false,
        'browser.download.start_downloads_in_tmp_dir': false,
        'dom.events.testing.asyncClipboard': true,
        // Nothing may leave the machine: every connection goes to a proxy that is not there.
        'network.proxy.type': 1, 'network.proxy.http': '127.0.0.1', 'network.proxy.http_port': 9,
        'network.proxy.ssl': '127.0.0.1', 'network.proxy.ssl_port': 9, 'network.proxy.allow_hijacking_localhost': true,
      },
    });
    browser.downloads = downloads;
  } else {
    const args = [
      '--headless', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--no-first-run', `--user-data-dir=${profile}`,
      // Any host name fails to resolve: nothing can reach the network even if the page tried.
      '--host-resolver-rules=MAP * ~NOTFOUND',
    ];
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
    browser = await puppeteer.launch({ executablePath: findChromium(given), headless: true, args, env: options.env });
  }
  browser.kind = kind;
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

module.exports = { launch, close, watch, openPage, findChromium, findBrowser };
