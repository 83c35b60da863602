// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Benchmark of the page zzh.html in headless Chromium, each figure against its reference measured in
// the same run:
//   1. the time until the page is ready (engine compiled, tables loaded, name field focused) against
//      loading a page of the same size that does nothing (the same bytes with every script inert);
//   2. the cost per name of the page's batch (worker numbering and the table filled in) against the
//      native `zzh --format jsonl` on the same names (its start-up subtracted);
//   3. the memory of the page's renderer (the page, its workers and their WebAssembly, as the
//      proportional set size of the browser's renderer processes) after the batch against that of
//      the same-size page that does nothing, each in a browser of its own;
//   4. the time a library's own table of 6 MB takes to be checked and refused or taken, and files of
//      60 MB and 300 MB to be refused (no reference: targets 10 s and a few seconds).
// Targets: the ratios at most 3. Not a test: run it by hand.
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

// The proportional set size, in bytes, of every renderer process of browser (a page and its
// workers run in one; the browser and GPU processes are the same for any page and left out).
async function rendererBytes(browser) {
  const cdp = await browser.target().createCDPSession();
  const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
  let total = 0;
  for (const p of processInfo.filter((x) => x.type === 'renderer')) {
    try {
      const rollup = fs.readFileSync(`/proc/${p.id}/smaps_rollup`, 'utf8');
      total += Number(/^Pss:\s+(\d+) kB/m.exec(rollup)[1]) * 1024;
    } catch (e) {
      // gone meanwhile
    }
  }
  return total;
}

// Opens file in a browser of its own, runs then(page) and gives the renderers' memory after it
// (garbage collected first).
async function memoryOf(file, then) {
  const browser = await browserKit.launch(opts.chromium);
  try {
    const page = await browser.newPage();
    await page.setOfflineMode(true);
    await page.goto('file://' + file, { waitUntil: 'load' });
    if (then) await then(page);
    const cdp = await page.target().createCDPSession();
    await cdp.send('HeapProfiler.collectGarbage');
    await new Promise((r) => setTimeout(r, 1000));
    return await rendererBytes(browser);
  } finally {
    await browserKit.close(browser);
  }
}

// Runs the batch of names in page and resolves with its time in seconds.
function runBatchIn(page, names) {
  return page.$eval('#batch_names', (e, t) => { e.value = t; }, names.join('\n') + '\n').then(() => page.evaluate(() => new Promise((resolve) => {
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
  })));
}

// Seconds from opening a table file until the page has taken or refused it.
async function tableSeconds(page, file) {
  const input = await page.$('#table_file');
  const t0 = Date.now();
  await input.uploadFile(file);
  await page.waitForFunction(() => document.querySelector('#message_box[open]') || /本馆号码表/.test(document.getElementById('table_in_use').textContent), { timeout: 120000 });
  const seconds = (Date.now() - t0) / 1000;
  if (await page.$('#message_box[open]')) {
    await page.click('#box_ok');
  }
  return seconds;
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
    const pageSeconds = await runBatchIn(page, names);
    const native = nativeSeconds(names);
    const perPage = (pageSeconds / count) * 1e6;
    const perNative = (native / count) * 1e6;
    console.log(`per name: page ${perPage.toFixed(1)} µs; native zzh --format jsonl ${perNative.toFixed(1)} µs` +
      ` (${count} names); ratio ${(perPage / perNative).toFixed(2)} (target <= 3)`);

    // A 6 MB table the checker refuses line after line, and random files over the size limit.
    const big = path.join(work, 'big.tsv');
    const rows = ['surname\treading\tsegment\tnumber\tsubtable'];
    for (let i = 0; i < 250000; i++) rows.push(`张\t<b>${i}\tA\t${10 + i}\t0`);
    fs.writeFileSync(big, rows.join('\n') + '\n');
    // And a valid one: 240,000 two-character surnames that share one reading and its numbers.
    const valid = path.join(work, 'valid.tsv');
    const validRows = ['surname\treading\tsegment\tnumber\tsubtable'];
    for (let i = 0; i < 240000; i++) validRows.push(`${String.fromCharCode(0x4e00 + Math.floor(i / 20), 0x4e00 + (i % 20))}\tzhang1san1\tA\t10\t0`);
    fs.writeFileSync(valid, validRows.join('\n') + '\n');
    const tableFigures = [`6 MB table with a problem a line ${(await tableSeconds(page, big)).toFixed(2)} s`,
      `6 MB valid table ${(await tableSeconds(page, valid)).toFixed(2)} s`];
    for (const size of [60, 300]) {
      const file = path.join(work, `random_${size}.dll`);
      const fd = fs.openSync(file, 'w');
      const block = Buffer.alloc(1 << 20);
      for (let i = 0; i < size; i++) fs.writeSync(fd, require('crypto').randomFillSync(block));
      fs.closeSync(fd);
      tableFigures.push(`${size} MB random ${(await tableSeconds(page, file)).toFixed(2)} s`);
      fs.rmSync(file);
    }
    console.log(`own tables: ${tableFigures.join('; ')} (targets 10 s and a few seconds)`);
    if (problems.length) console.log('problems:', problems);

    const blankMemory = await memoryOf(blankFile);
    const batchMemory = await memoryOf(path.resolve(opts.page), async (p) => {
      await p.waitForFunction(() => document.documentElement.dataset.state === 'ready');
      await runBatchIn(p, names);
    });
    const mb = (n) => (n / 1048576).toFixed(1);
    console.log(`memory after ${count} names: page ${mb(batchMemory)} MB; same-size page that does nothing ${mb(blankMemory)} MB;` +
      ` ratio ${(batchMemory / blankMemory).toFixed(2)} (target <= 3)`);
  } finally {
    await browserKit.close(browser);
    fs.rmSync(work, { recursive: true, force: true });
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
