// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Benchmark of the page zzh.html in headless Chromium, each figure against its reference measured in
// the same run:
//   1. the time until the page is ready (engine compiled, tables loaded, name field focused) against
//      loading a page of the same size that does nothing (the same bytes with every script inert);
//   2. the cost per name of the page's batch (worker numbering and the table filled in) against the
//      native `zzh --format jsonl` on the same names (its start-up subtracted).
// Targets: both ratios at most 3. Not a test: run it by hand.
//
//   node bench/web_page.js --page build-web/zzh.html --zzh build/bin/zzh [--names 20000] [--rounds 15]
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { parseArgs } = require('util');
const browserKit = require('../web/browser.js');

const { values: opts } = parseArgs({
  options: {
    page: { type: 'string' }, zzh: { type: 'string' }, chromium: { type: 'string' },
    names: { type: 'string', default: '20000' }, rounds: { type: 'string', default: '15' },
  },
});
if (!opts.page || !opts.zzh) {
  console.error('usage: node bench/web_page.js --page zzh.html --zzh zzh [--names N] [--rounds R] [--chromium PATH]');
  process.exit(2);
}
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zzh-web-bench-'));
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// The same bytes with every script inert: executable scripts become text/plain, and the bytes that
// adds are taken from the end of the (inert) dictionary data, so that the size is exactly equal.
function inertPage(html) {
  let inert = html.replace(/<script(?=[ >])(?![^>]*type=)/g, '<script type="text/plain"');
  const extra = Buffer.byteLength(inert) - Buffer.byteLength(html);
  const marker = '<script type="application/octet-stream" id="zzh-dictionary">';
  const end = inert.indexOf('</script>', inert.indexOf(marker));
  inert = inert.slice(0, end - extra) + inert.slice(end);
  if (Buffer.byteLength(inert) !== Buffer.byteLength(html)) throw new Error('the inert page differs in size');
  return inert;
}

// Names as a library has them: the table's surnames with given names from the dictionary.
function benchNames(count) {
  const exported = path.join(work, 'table.tsv');
  execFileSync(opts.zzh, ['table', 'export', path.join(path.dirname(opts.zzh), 'wincon.dll'), exported]);
  const surnames = [...new Set(fs.readFileSync(exported, 'utf8').split('\n').slice(1).map((l) => l.split('\t')[0]).filter(Boolean))];
  const chars = [...new Set(fs.readFileSync(path.join(path.dirname(opts.zzh), 'chinaword.txt'), 'utf8')
    .split('\n').map((l) => l.split('\t')[1]).filter((c) => c && c.length === 1))];
  let seed = 12345;
  const next = (n) => { seed = (seed * 1103515245 + 12345) % 2147483648; return seed % n; };
  return Array.from({ length: count }, () => surnames[next(surnames.length)] + chars[next(chars.length)] +
    (next(2) ? chars[next(chars.length)] : ''));
}

function nativeSeconds(names) {
  const input = names.join('\n') + '\n';
  const run = (text) => {
    const t0 = process.hrtime.bigint();
    execFileSync(opts.zzh, ['--format', 'jsonl'], { input: text, stdio: ['pipe', 'ignore', 'ignore'], maxBuffer: 1 << 30 });
    return Number(process.hrtime.bigint() - t0) / 1e9;
  };
  const start = median([1, 2, 3].map(() => run('张三\n')));
  return median([1, 2, 3].map(() => run(input))) - start;
}

(async () => {
  opts.zzh = path.resolve(opts.zzh);
  const rounds = Number(opts.rounds);
  const count = Number(opts.names);
  const html = fs.readFileSync(opts.page, 'utf8');
  const blankFile = path.join(work, 'same-size.html');
  fs.writeFileSync(blankFile, inertPage(html));
  const problems = [];
  const browser = await browserKit.launch(opts.chromium);
  try {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    browserKit.watch(page, problems);
    await page.setOfflineMode(true);
    const ready = [];
    const blank = [];
    for (let i = 0; i < rounds; i++) {
      await page.goto('file://' + blankFile, { waitUntil: 'load' });
      blank.push(await page.evaluate(() => performance.getEntriesByType('navigation')[0].loadEventEnd));
      await page.goto('file://' + path.resolve(opts.page));
      await page.waitForFunction(() => document.documentElement.dataset.state === 'ready');
      ready.push(await page.evaluate(() => performance.getEntriesByName('zzh-ready')[0].startTime));
    }
    const bytes = Buffer.byteLength(html);
    console.log(`page size: ${bytes.toLocaleString('en')} bytes`);
    console.log(`ready: ${median(ready).toFixed(1)} ms; same-size page that does nothing: ${median(blank).toFixed(1)} ms` +
      ` (medians of ${rounds}); ratio ${(median(ready) / median(blank)).toFixed(2)} (target <= 3)`);

    const names = benchNames(count);
    await page.$eval('#batch_names', (e, t) => { e.value = t; }, names.join('\n') + '\n');
    const pageSeconds = await page.evaluate(() => new Promise((resolve) => {
      const status = document.getElementById('batch_status');
      const t0 = performance.now();
      const observer = new MutationObserver(() => {
        if (/已完成/.test(status.textContent)) {
          observer.disconnect();
          resolve((performance.now() - t0) / 1000);
        }
      });
      observer.observe(status, { childList: true, characterData: true, subtree: true });
      document.getElementById('batch_run').click();
    }));
    const native = nativeSeconds(names);
    const perPage = (pageSeconds / count) * 1e6;
    const perNative = (native / count) * 1e6;
    console.log(`per name: page ${perPage.toFixed(1)} µs; native zzh --format jsonl ${perNative.toFixed(1)} µs` +
      ` (${count} names); ratio ${(perPage / perNative).toFixed(2)} (target <= 3)`);
    if (problems.length) console.log('problems:', problems);
  } finally {
    await browserKit.close(browser);
    fs.rmSync(work, { recursive: true, force: true });
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
