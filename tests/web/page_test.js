// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The page zzh.html in a real headless Chromium (or Firefox, with --browser firefox), opened from file:// with the network unreachable,
// checked against the native zzh: numbers and process texts of one request, the chooser by keyboard
// and by double-click, the copy button, the batch and its CSV bytes, a library's own table (and
// damaged ones refused with zzh's messages), the guide, keyboard use and narrow screens. Every page
// must stay free of console errors and of requests that leave the machine.
//
//   node tests/web/page_test.js --page build-web/zzh.html --zzh build/bin/zzh
//     [--browser chromium|firefox] [--chromium PATH] [--firefox PATH]
'use strict';

const { describe, test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync, spawnSync } = require('child_process');
const { parseArgs } = require('util');
const browserKit = require('../../web/browser.js');

const { values: opts } = parseArgs({
  options: {
    page: { type: 'string' }, zzh: { type: 'string' }, browser: { type: 'string', default: 'chromium' },
    chromium: { type: 'string' }, firefox: { type: 'string' },
  },
});
if (!opts.page || !opts.zzh || !['chromium', 'firefox'].includes(opts.browser)) {
  console.error('usage: node tests/web/page_test.js --page zzh.html --zzh zzh [--browser chromium|firefox] [--chromium PATH] [--firefox PATH]');
  process.exit(2);
}
const launchBrowser = (env) => browserKit.launch(opts[opts.browser], { kind: opts.browser, env });
const fixtures = path.join(__dirname, 'fixtures');
opts.zzh = path.resolve(opts.zzh);
const dataDir = path.dirname(opts.zzh); // wincon.dll and chinaword.txt beside zzh
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zzh-web-test-'));

// zzh --format jsonl over names given one a line on standard input.
function zzhJsonl(names, { data = dataDir, extra = [] } = {}) {
  const out = execFileSync(opts.zzh, ['--data', data, '--format', 'jsonl', ...extra],
    { input: names.map((n) => n + '\n').join(''), encoding: 'utf8', stdio: ['pipe', 'pipe', 'ignore'] });
  return out.trimEnd().split('\n').map((line) => JSON.parse(line));
}
const zzhHasReading = /--reading/.test(spawnSync(opts.zzh, ['--help'], { encoding: 'utf8' }).stdout);

// The window's display form of a process text.
const display = (process) => '\u3000\u3000' + process.split('\n').join('\r\n\u3000\u3000');
// What the process field gives of it: its text exactly, and its value (line breaks as LF, as a
// textarea's value has them).
const shown = (process) => display(process).replace(/\r\n/g, '\n');

// The shipped table's first polyphonic one-character surname and its readings in table order, as
// the chooser must list them.
function shippedPolyphonic() {
  const exported = path.join(work, 'shipped.tsv');
  execFileSync(opts.zzh, ['table', 'export', path.join(dataDir, 'wincon.dll'), exported]);
  const readings = new Map();
  for (const line of fs.readFileSync(exported, 'utf8').split('\n').slice(1)) {
    const [surname, reading] = line.split('\t');
    if (!surname || surname.length !== 1) continue;
    const list = readings.get(surname) || [];
    if (list[list.length - 1] !== reading) list.push(reading);
    readings.set(surname, list);
  }
  for (const [surname, list] of readings) if (list.length > 1) return { surname, readings: list };
  throw new Error('the shipped table has no polyphonic surname');
}

// Names of every kind the rules treat apart.
const names = [
  '张三', '王小明', '  王小明  ', '欧阳修', '司马相如', '诸葛亮', // ordinary, spaces, compound
  '仉三', '丌明', '匝明', // rare: in the table, ".91", "000"
  '张3', '张３', '2008', // digits, full-width digits
  '鲁迅著', '张三主编', '鲁迅编著', // role words
  '中国共产党北京市委员会', '中国人民解放军总政治部', '中华人民共和国教育部', '中华人民共和国', // organisations
  'John Smith', 'abc张三', '', '（清）曹雪芹', // Latin letters, empty, annotation
];

let browser;
const problems = [];

before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  if (browser) await browserKit.close(browser);
  fs.rmSync(work, { recursive: true, force: true });
});

async function freshPage() {
  const context = await browser.createBrowserContext();
  const page = await browserKit.openPage(context, opts.page, problems);
  return { context, page };
}

const value = (page, id) => page.$eval('#' + id, (e) => e.value);

// Types a name into the empty name field as a user does and presses Enter.
async function requestByKeyboard(page, name) {
  await page.focus('#name_field');
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyA');
  await page.keyboard.up('Control');
  await page.keyboard.press('Backspace');
  if (name) await page.keyboard.type(name);
  await page.keyboard.press('Enter');
}

async function waitForChooser(page) {
  await page.waitForSelector('#reading_chooser[open]');
}

async function waitForResult(page) {
  await page.waitForFunction(() => !document.querySelector('dialog[open]') && document.activeElement.id === 'name_field');
}

describe('one request', () => {
  test('gives the number and process text of zzh for names of every kind', async () => {
    const { context, page } = await freshPage();
    const want = zzhJsonl(names);
    for (const [i, name] of names.entries()) {
      await requestByKeyboard(page, name);
      await waitForResult(page);
      assert.equal(await value(page, 'number_field'), want[i].number, `number of "${name}"`);
      assert.equal(await value(page, 'process_text'), shown(want[i].process), `process of "${name}"`);
      assert.equal(await page.$eval('#process_text', (e) => e.textContent), display(want[i].process), `display of "${name}"`);
    }
    // After a request the name is selected, so typing replaces it.
    assert.deepEqual(await page.$eval('#name_field', (e) => [e.selectionStart, e.selectionEnd, e.value.length]),
      [0, names[names.length - 1].length, names[names.length - 1].length]);
    await context.close();
  });

  test('takes at most 100 characters and shows the introduction from the engine', async () => {
    const { context, page } = await freshPage();
    await requestByKeyboard(page, '张'.repeat(120));
    await waitForResult(page);
    assert.equal((await value(page, 'name_field')).length, 100);
    assert.equal(await value(page, 'number_field'), zzhJsonl(['张'.repeat(100)])[0].number);
    const intro = await page.$eval('#introduction', (e) => e.textContent);
    assert.match(intro, /^\u3000\u3000在图书编目工作中/);
    assert.equal(intro.split('\r\n').length, 4);
    await context.close();
  });
});

describe('the pronunciation chooser', () => {
  const poly = shippedPolyphonic();
  const name = poly.surname + '明';
  const expectChosen = async (page, reading) => {
    await waitForResult(page);
    if (!zzhHasReading) return;
    const [want] = zzhJsonl([name], { extra: ['--reading', `${poly.surname}=${reading}`] });
    assert.equal(await value(page, 'number_field'), want.number, `number with ${reading}`);
    assert.equal(await value(page, 'process_text'), shown(want.process), `process with ${reading}`);
  };

  test('lists the readings in order, the first selected, and answers Enter, Alt+S, Esc and arrow keys', async () => {
    const { context, page } = await freshPage();
    await requestByKeyboard(page, name);
    await waitForChooser(page);
    assert.deepEqual(await page.$eval('#reading_chooser', (d) => ({
      title: d.querySelector('#chooser_title').textContent,
      readings: [...d.querySelectorAll('#reading_list option')].map((o) => o.value),
      selected: d.querySelector('#reading_list').selectedIndex,
      focus: document.activeElement.id,
    })), { title: `为多音字“${poly.surname}”选择读音`, readings: poly.readings, selected: 0, focus: 'reading_list' });
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await expectChosen(page, poly.readings[1]);
    assert.match(await value(page, 'process_text'), new RegExp(`读音为“${poly.readings[1]}”`));

    // Alt+S is the button's key, as its label 选择(S) says.
    await requestByKeyboard(page, name);
    await waitForChooser(page);
    await page.keyboard.press('ArrowDown');
    await page.keyboard.down('Alt');
    await page.keyboard.press('KeyS');
    await page.keyboard.up('Alt');
    await expectChosen(page, poly.readings[1]);
    assert.match(await value(page, 'process_text'), new RegExp(`读音为“${poly.readings[1]}”`));

    // Esc is the button too: it hands back the selected (first) reading, not "no choice".
    await requestByKeyboard(page, name);
    await waitForChooser(page);
    await page.keyboard.press('Escape');
    await expectChosen(page, poly.readings[0]);
    assert.match(await value(page, 'process_text'), /并选择读音/);
    await context.close();
  });

  test('preselects the usual reading of the shipped usual readings, which Enter takes', async () => {
    const usual = new Map(fs.readFileSync(path.join(dataDir, 'usual_readings.txt'), 'utf8').split('\n')
      .filter((line) => line && !line.startsWith('#')).map((line) => line.split('=')));
    assert.equal(usual.get('翟'), 'zhai2');
    const { context, page } = await freshPage();
    await requestByKeyboard(page, '翟永明');
    await waitForChooser(page);
    assert.deepEqual(await page.$eval('#reading_list', (l) => [[...l.options].map((o) => o.value), l.value]),
      [['di2', 'zhai2'], 'zhai2']);
    await page.keyboard.press('Enter');
    await waitForResult(page);
    assert.match(await value(page, 'number_field'), /^Z/);
    assert.equal(await value(page, 'number_field'), zzhJsonl(['翟永明'])[0].number);
    await context.close();
  });

  test('takes a double-clicked reading', async () => {
    const { context, page } = await freshPage();
    await requestByKeyboard(page, name);
    await waitForChooser(page);
    const option = await page.$('#reading_list option:nth-child(2)');
    const box = await option.boundingBox();
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2, { count: 2 });
    await expectChosen(page, poly.readings[1]);
    assert.match(await value(page, 'process_text'), new RegExp(`读音为“${poly.readings[1]}”`));
    await context.close();
  });
});

describe('the copy button', () => {
  async function clipboardText(page) {
    return page.evaluate(() => navigator.clipboard.readText());
  }

  // Lets the pages of context read the clipboard (Firefox lets them by a preference of its profile).
  async function allowClipboard(context) {
    if (browser.kind !== 'chromium') return;
    const cdp = await browser.target().createCDPSession();
    await cdp.send('Browser.grantPermissions', {
      browserContextId: context.id, permissions: ['clipboardReadWrite', 'clipboardSanitizedWrite'],
    });
  }

  test('puts the number, or the edited number field, on the clipboard', async () => {
    const { context, page } = await freshPage();
    await allowClipboard(context);
    await requestByKeyboard(page, '张三');
    await waitForResult(page);
    await page.click('#copy_button');
    assert.equal(await clipboardText(page), zzhJsonl(['张三'])[0].number);
    await page.$eval('#number_field', (e) => { e.value = 'X123.91'; });
    await page.click('#copy_button');
    assert.equal(await clipboardText(page), 'X123.91');
    await context.close();
  });

  test('copies without the Clipboard API (a page served over plain http has none)', async () => {
    const context = await browser.createBrowserContext();
    await allowClipboard(context);
    const page = await context.newPage();
    await page.evaluateOnNewDocument(() => {
      window.zzhClipboard = navigator.clipboard;
      Object.defineProperty(Navigator.prototype, 'clipboard', { get: () => undefined });
    });
    browserKit.watch(page, problems);
    await page.goto('file://' + path.resolve(opts.page));
    await page.waitForFunction(() => document.documentElement.dataset.state === 'ready');
    await requestByKeyboard(page, '欧阳修');
    await waitForResult(page);
    await page.click('#copy_button');
    assert.equal(await page.evaluate(() => window.zzhClipboard.readText()), zzhJsonl(['欧阳修'])[0].number);
    await context.close();
  });
});

// The CSV the page writes for rows of zzh output: BOM, CR LF, RFC 4180 quoting, and an apostrophe
// before a cell that a spreadsheet program would take for a formula.
function csvOf(rows) {
  const field = (text) => {
    const t = /^[=+\-@\t\r]/.test(text) ? "'" + text : text;
    return /[",\r\n]/.test(t) ? '"' + t.replace(/"/g, '""') + '"' : t;
  };
  const lines = ['著者姓名,著者号,多音字读音,获取过程'];
  for (const r of rows) lines.push([r.name, r.number, r.readings || '', r.reason || r.process].map(field).join(','));
  return Buffer.from('\uFEFF' + lines.join('\r\n') + '\r\n', 'utf8');
}

// The bytes of the CSV download: Chromium saves it into dir, Firefox into its profile's downloads.
async function downloadBatch(page, context, dir) {
  if (browser.kind === 'chromium') {
    const cdp = await browser.target().createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir, browserContextId: context.id });
  } else {
    dir = browser.downloads;
  }
  await page.click('#batch_download');
  const file = path.join(dir, '著者号.csv');
  const complete = () => fs.existsSync(file) && !fs.readdirSync(dir).some((f) => f.endsWith('.part'));
  for (let i = 0; i < 100 && !complete(); i++) await new Promise((r) => setTimeout(r, 100));
  const bytes = fs.readFileSync(file);
  fs.rmSync(file);
  return bytes;
}

async function runBatch(page, text) {
  await page.$eval('#batch_names', (e, t) => { e.value = t; }, text);
  await page.click('#batch_run');
  await page.waitForFunction(() => /已完成/.test(document.getElementById('batch_status').textContent));
}

describe('the batch', () => {
  const poly = shippedPolyphonic();

  test('downloads exactly the numbers and process texts of zzh as CSV, and takes a reading changed in the table', async () => {
    const { context, page } = await freshPage();
    // Names a spreadsheet program would take for formulas, and one over the batch limit.
    const formulas = ['=HYPERLINK("x")张三', '+1王五', '-2李四', '@SUM(A1)', '\t欧阳修'];
    const long = '张'.repeat(1001);
    const batchNames = [...names, ...formulas, long, poly.surname + '明', 'a,"b"'];
    await runBatch(page, batchNames.join('\n') + '\n');
    const want = zzhJsonl(batchNames);
    const rows = want.map((w, i) => ({ ...w, name: batchNames[i] }));
    const polyRow = batchNames.length - 2;
    const longRow = batchNames.indexOf(long);
    assert.equal(want[longRow].number, '');
    rows[longRow].reason = 'more than 1000 Chinese characters after preparation; not numbered';
    rows[polyRow].readings = `${poly.surname}:${poly.readings[0]}`;
    const dir = fs.mkdtempSync(path.join(work, 'download-'));
    assert.deepEqual(await downloadBatch(page, context, dir), csvOf(rows));

    // Every row without a number says why, as zzh does on standard error.
    const stderr = spawnSync(opts.zzh, ['--data', dataDir], { input: batchNames.join('\n') + '\n', encoding: 'utf8' }).stderr;
    const reasons = [...stderr.matchAll(/^zzh: line (\d+): (?:no number: )?(.*(?:left after preparation|is empty|not numbered|process text\)))$/gm)]
      .map((m) => [String(Number(m[1]) - 1), m[2]]);
    assert.ok(reasons.length >= 3);
    const shownReasons = await page.$$eval('#batch_table tbody tr', (trs) => trs.filter((tr) => tr.querySelector('.reason'))
      .map((tr) => [tr.dataset.index, tr.querySelector('.reason').textContent]));
    assert.deepEqual(shownReasons, reasons);

    // The polyphonic row is marked and its reading can be changed in place.
    const select = `#batch_table tbody tr[data-index="${polyRow}"] select`;
    assert.equal(await page.$eval(`#batch_table tbody tr[data-index="${polyRow}"]`, (tr) => tr.className), 'polyphonic');
    // Only the polyphonic rows, when asked.
    await page.click('#batch_polyphonic');
    assert.deepEqual(await page.$$eval('#batch_table tbody tr', (trs) => trs.map((tr) => tr.dataset.index)), [String(polyRow)]);
    await page.select(select, poly.readings[1]);
    if (zzhHasReading) {
      const [chosen] = zzhJsonl([batchNames[polyRow]], { extra: ['--reading', `${poly.surname}=${poly.readings[1]}`] });
      rows[polyRow] = { ...chosen, name: batchNames[polyRow], readings: `${poly.surname}:${poly.readings[1]}` };
      assert.deepEqual(await downloadBatch(page, context, dir), csvOf(rows));
    }
    // The process toggle shows the row's process text.
    await page.click('#batch_polyphonic');
    await page.click('#batch_table tbody tr[data-index="0"] button.process-toggle');
    assert.equal(await page.$eval('#batch_table tbody tr.process-row pre', (e) => e.textContent), display(want[0].process));
    await context.close();
  });

  // The number column zzh sheet writes for a CSV file (UTF-8, no byte-order mark).
  function zzhSheetNumbers(csvText) {
    const dir = fs.mkdtempSync(path.join(work, 'sheet-'));
    fs.writeFileSync(path.join(dir, 'in.csv'), csvText);
    execFileSync(opts.zzh, ['sheet', '--data', dataDir, path.join(dir, 'in.csv'), path.join(dir, 'out.csv')], { stdio: 'ignore' });
    const out = fs.readFileSync(path.join(dir, 'out.csv'), 'utf8').replace(/^\uFEFF/, '');
    const rows = [];
    let header = null;
    for (const record of out.match(/(?:"(?:[^"]|"")*"|[^,\r\n])*(?:,(?:"(?:[^"]|"")*"|[^,\r\n])*)*(?:\r\n|\n|$)/g).filter((r) => r)) {
      const cells = record.replace(/\r?\n$/, '').match(/("(?:[^"]|"")*"|[^,]*)(,|$)/g).slice(0, -1)
        .map((c) => c.replace(/,$/, '').replace(/^"(.*)"$/s, '$1').replace(/""/g, '"'));
      if (!header) header = cells;
      else rows.push(cells[header.indexOf('著者号')] || '');
    }
    return rows;
  }

  test('reads a .csv file as zzh sheet does (header, quoted line breaks, UTF-16), and text saved as GB18030', async () => {
    const { page, context } = await freshPage();
    const utf16 = fs.readFileSync(path.join(fixtures, 'names_utf16.csv')).subarray(2).toString('utf16le');
    const cases = [
      { file: 'names.csv', names: ['张三', '欧阳,修', '翟"明', '', '王小明'] },
      { file: 'names_gb18030.txt', names: ['张三', '欧阳修', '翟明'] },
      { file: 'names_utf16.csv', names: ['曹雪芹', '巴\n金', '鲁迅'], sheet: zzhSheetNumbers(utf16) },
    ];
    for (const c of cases) {
      const input = await page.$('#batch_file');
      await input.uploadFile(path.join(fixtures, c.file));
      await page.waitForFunction((n) => document.getElementById('batch_status').textContent === `已完成 ${n} 个姓名`, {}, c.names.length);
      const got = await page.$$eval('#batch_table tbody tr', (trs) => trs.map((tr) => [tr.cells[1].textContent, tr.cells[2].textContent]));
      const numbers = c.sheet || zzhJsonl(c.names).map((w) => w.number);
      assert.deepEqual(got, c.names.map((n, i) => [n, numbers[i]]), c.file);
    }
    // Files the page cannot read say why, and the batch stays as it was.
    const refused = [
      { file: 'no_header.csv', bytes: Buffer.from('张三,第一\n王五,第二\n'), message: /没有“著者”/ },
      { file: 'open_quote.csv', bytes: Buffer.from('著者\n"张三\n'), message: /CSV 文件无法读取（row 2: / },
      { file: 'binary.txt', bytes: Buffer.from([0x00, 0x01, 0xff, 0xfe, 0x80, 0x00]), message: /不是 UTF-8、带字节序标记的 UTF-16 或 GB18030 文本/ },
      // UTF-32 with its byte-order mark, whose first two bytes are UTF-16's.
      { file: 'utf32.txt', bytes: Buffer.from(new Uint32Array([0xfeff, ...[...'张三\n'].map((c) => c.codePointAt(0))]).buffer),
        message: /不是 UTF-8、带字节序标记的 UTF-16 或 GB18030 文本/ },
    ];
    for (const r of refused) {
      const file = path.join(work, r.file);
      fs.writeFileSync(file, r.bytes);
      await (await page.$('#batch_file')).uploadFile(file);
      await page.waitForFunction((name) => document.getElementById('batch_status').textContent.startsWith(name), {}, r.file);
      assert.match(await page.$eval('#batch_status', (e) => e.textContent), r.message, r.file);
      assert.equal(await page.$$eval('#batch_table tbody tr', (trs) => trs.length), 3, r.file);
    }
    await context.close();
  });

  test('numbers 10,000 names off the main thread, showing progress on the way', async () => {
    const { page, context } = await freshPage();
    const many = Array.from({ length: 10000 }, (_, i) => ['张', '王', '李', '欧阳', '司马'][i % 5] + '明华国'[i % 3]);
    await page.$eval('#batch_names', (e, t) => { e.value = t; }, many.join('\n'));
    const seen = await page.evaluate(() => new Promise((resolve) => {
      const progress = document.getElementById('batch_progress');
      const values = [];
      const observer = new MutationObserver(() => {
        values.push(progress.value);
        if (progress.value === progress.max) {
          observer.disconnect();
          resolve({ values, max: progress.max, rows: document.querySelectorAll('#batch_table tbody tr').length,
            pager: document.getElementById('batch_page').textContent });
        }
      });
      observer.observe(progress, { attributes: true, attributeFilter: ['value'] });
      document.getElementById('batch_run').click();
    }));
    assert.equal(seen.max, 10000);
    // The table shows the rows a page at a time.
    assert.deepEqual([seen.rows, seen.pager], [100, '第 1 / 100 页']);
    await page.click('#batch_next');
    const last = await page.$eval('#batch_table tbody tr:last-child', (tr) => [tr.cells[0].textContent, tr.cells[1].textContent, tr.cells[2].textContent]);
    assert.deepEqual(last, ['200', many[199], zzhJsonl([many[199]])[0].number]);
    assert.ok(seen.values.some((v) => v > 0 && v < 10000), `progress in steps: ${seen.values.slice(0, 5)}`);
    await context.close();
  });
});

describe("a library's own table", () => {
  const ownDir = fs.mkdtempSync(path.join(work, 'own-'));
  fs.copyFileSync(path.join(dataDir, 'chinaword.txt'), path.join(ownDir, 'chinaword.txt'));
  execFileSync(opts.zzh, ['table', 'build', 'own_table.tsv', path.join(ownDir, 'wincon.dll')], { cwd: fixtures, stdio: 'ignore' });
  const ownNames = ['张三', '张立', '欧阳修', '曾国', '仉三', '匝明', ''];

  async function numbersInPage(page) {
    const got = [];
    for (const name of ownNames) {
      await requestByKeyboard(page, name);
      // 曾 has two readings in this table: the first is chosen with Enter.
      const asked = await Promise.race([
        page.waitForSelector('#reading_chooser[open]').then(() => true),
        waitForResult(page).then(() => false),
      ]);
      if (asked) await page.keyboard.press('Enter');
      await waitForResult(page);
      got.push(await value(page, 'number_field'));
    }
    return got;
  }

  async function openTable(page, file) {
    const input = await page.$('#table_file');
    await input.uploadFile(file);
  }

  test('is checked, used, kept across visits until removed, and said to be in use', async () => {
    const { context, page } = await freshPage();
    assert.equal(await page.$eval('#table_in_use', (e) => e.textContent), '自带的开放号码表');
    await openTable(page, path.join(fixtures, 'own_table.tsv'));
    await page.waitForFunction(() => /own_table\.tsv/.test(document.getElementById('table_in_use').textContent));
    assert.match(await page.$eval('#table_in_use', (e) => e.textContent), /^本馆号码表 own_table\.tsv（文件日期 \d{4}-\d\d-\d\d \d\d:\d\d）$/);
    const want = zzhJsonl(ownNames, { data: ownDir }).map((w) => w.number);
    assert.deepEqual(await numbersInPage(page), want, 'numbers');

    // A new visit finds it in the browser's storage; the batch worker numbers with it too.
    await page.reload();
    await page.waitForFunction(() => document.documentElement.dataset.state === 'ready');
    assert.match(await page.$eval('#table_in_use', (e) => e.textContent), /own_table\.tsv/);
    await runBatch(page, ownNames.join('\n') + '\n');
    assert.deepEqual(await page.$$eval('#batch_table tbody tr', (trs) => trs.map((tr) => tr.cells[2].textContent)), want);

    await page.click('#table_remove');
    await page.waitForFunction(() => document.getElementById('table_in_use').textContent === '自带的开放号码表');
    await requestByKeyboard(page, '张三');
    await waitForResult(page);
    assert.equal(await value(page, 'number_field'), zzhJsonl(['张三'])[0].number);
    await page.reload();
    await page.waitForFunction(() => document.documentElement.dataset.state === 'ready');
    assert.equal(await page.$eval('#table_in_use', (e) => e.textContent), '自带的开放号码表');
    await context.close();
  });

  test('opens a container built by zzh table build', async () => {
    const { context, page } = await freshPage();
    await openTable(page, path.join(ownDir, 'wincon.dll'));
    await page.waitForFunction(() => /wincon\.dll/.test(document.getElementById('table_in_use').textContent));
    assert.deepEqual(await numbersInPage(page), zzhJsonl(ownNames, { data: ownDir }).map((w) => w.number));
    await context.close();
  });

  test('refuses damaged tables with the messages of zzh and keeps the table in use', async () => {
    const { context, page } = await freshPage();
    const build = spawnSync(opts.zzh, ['table', 'build', 'own_table_bad.tsv', path.join(work, 'bad.dll')], { cwd: fixtures, encoding: 'utf8' });
    const lineMessages = build.stderr.split('\n').filter((l) => l.startsWith('own_table_bad.tsv:'));
    assert.equal(lineMessages.length, 2);
    const damaged = path.join(work, 'wincon.dll');
    fs.writeFileSync(damaged, Buffer.from([0xff, 0xfe, 0x41, 0x00, 0x42])); // odd length, no marker
    // A random file, and a container cut short, each named .dll: refused with a word about that
    // file, not with the start-up warnings that speak of the program's own tables.
    const random = path.join(work, 'random.dll');
    let seed = 7;
    fs.writeFileSync(random, Buffer.from(Array.from({ length: 4096 }, () => (seed = (seed * 1103515245 + 12345) % 2147483648) >> 16 & 255)));
    const whole = fs.readFileSync(path.join(dataDir, 'wincon.dll'));
    const cut = path.join(work, 'cut.dll');
    fs.writeFileSync(cut, whole.subarray(0, whole.length - 1000));
    const ownTableDamaged = '文件不是完整的著者号码表容器，读不出其中的号码表（可能已被截断或改动），请改用本馆号码表的文本文件或重新生成的容器。';
    const cases = [
      { file: path.join(fixtures, 'own_table_bad.tsv'), messages: lineMessages },
      { file: damaged, messages: [ownTableDamaged] },
      { file: random, messages: [ownTableDamaged] },
      { file: cut, messages: [ownTableDamaged] },
    ];
    for (const c of cases) {
      await openTable(page, c.file);
      await page.waitForSelector('#message_box[open]');
      const shownLines = await page.$eval('#table_messages', (e) => e.textContent.split('\n'));
      assert.deepEqual(shownLines, [`${path.basename(c.file)} 未被采用：`, ...c.messages], c.file);
      await page.keyboard.press('Enter'); // the message box's OK
      await page.waitForFunction(() => !document.querySelector('dialog[open]'));
      assert.equal(await page.$eval('#table_in_use', (e) => e.textContent), '自带的开放号码表', c.file);
    }
    await context.close();
  });
});

describe("a library's own table, big, hostile or changed under a batch", () => {
  const ownDir = fs.mkdtempSync(path.join(work, 'own-batch-'));
  fs.copyFileSync(path.join(dataDir, 'chinaword.txt'), path.join(ownDir, 'chinaword.txt'));
  execFileSync(opts.zzh, ['table', 'build', 'own_table.tsv', path.join(ownDir, 'wincon.dll')], { cwd: fixtures, stdio: 'ignore' });

  const tableText = async (page) => page.$eval('#table_in_use', (e) => e.textContent);

  test('refuses files over 20 MB at once, and the page answers meanwhile', async () => {
    const { context, page } = await freshPage();
    for (const size of [60, 300]) {
      const file = path.join(work, `random_${size}.dll`);
      const fd = fs.openSync(file, 'w');
      const block = Buffer.alloc(1 << 20);
      for (let i = 0; i < size; i++) fs.writeSync(fd, block.fill(i * 37 + 11));
      fs.closeSync(fd);
      await (await page.$('#table_file')).uploadFile(file);
      await page.waitForSelector('#message_box[open]');
      assert.match(await page.$eval('#table_messages', (e) => e.textContent), new RegExp(`random_${size}\\.dll 未被采用：文件有 ${size}\\.0 MB，超过了号码表文件 20 MB 的上限`));
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => !document.querySelector('dialog[open]'));
      fs.rmSync(file);
    }
    await requestByKeyboard(page, '张三');
    await waitForResult(page);
    assert.equal(await value(page, 'number_field'), zzhJsonl(['张三'])[0].number);
    assert.equal(await tableText(page), '自带的开放号码表');
    await context.close();
  });

  test('checks a 6 MB table in a worker and shows its first 20 problems with their count', async () => {
    const { context, page } = await freshPage();
    // 250,000 rows, each with a reading that is no pinyin: 6 MB of problems.
    const file = path.join(work, 'many_problems.tsv');
    const rows = ['surname\treading\tsegment\tnumber\tsubtable'];
    for (let i = 0; i < 250000; i++) rows.push(`张\t<b>${i}\tA\t${10 + i}\t0`);
    fs.writeFileSync(file, rows.join('\n') + '\n');
    assert.ok(fs.statSync(file).size > 6e6);
    const build = spawnSync(opts.zzh, ['table', 'build', file, path.join(work, 'many.dll')], { encoding: 'utf8', maxBuffer: 1 << 28 });
    const first = build.stderr.split('\n').filter((l) => l.startsWith(file + ':')).slice(0, 20).map((l) => l.replace(file, 'many_problems.tsv'));
    await (await page.$('#table_file')).uploadFile(file);
    // The page answers while the worker checks.
    await requestByKeyboard(page, '欧阳修');
    await waitForResult(page);
    assert.equal(await value(page, 'number_field'), zzhJsonl(['欧阳修'])[0].number);
    await page.waitForSelector('#message_box[open]', { timeout: 60000 });
    const lines = await page.$eval('#table_messages', (e) => e.textContent.split('\n'));
    assert.deepEqual(lines.slice(0, 21), ['many_problems.tsv 未被采用：', ...first]);
    assert.match(lines[21], /^共有 \d+ 个问题.*，以上只列出前 20 条。$/);
    assert.equal(lines.length, 22);
    await page.keyboard.press('Enter');
    assert.equal(await tableText(page), '自带的开放号码表');
    await context.close();
  });

  test('checks a container as zzh table install does', async () => {
    const { context, page } = await freshPage();
    // A table whose reading is no pinyin, packed into a container behind the checker's back.
    const plain = path.join(work, 'html_plain.txt');
    execFileSync(opts.zzh, ['unpack', path.join(ownDir, 'wincon.dll'), plain]);
    fs.writeFileSync(plain, fs.readFileSync(plain, 'utf8').replace(/\tzhang1\t/g, '\t<b>\t'));
    const container = path.join(work, 'html.dll');
    fs.writeFileSync(path.join(work, 'dbctrs7.txt'), 'decoy');
    execFileSync(opts.zzh, ['pack', plain, container], { cwd: work });
    const install = spawnSync(opts.zzh, ['table', 'install', container], { encoding: 'utf8', env: { ...process.env, XDG_DATA_HOME: work } });
    assert.equal(install.status, 1);
    const want = install.stderr.split('\n').filter((l) => l.startsWith(container)).map((l) => l.replace(container, 'html.dll'));
    assert.ok(want.length > 0);
    await (await page.$('#table_file')).uploadFile(container);
    await page.waitForSelector('#message_box[open]');
    assert.deepEqual(await page.$eval('#table_messages', (e) => e.textContent.split('\n')), ['html.dll 未被采用：', ...want]);
    await page.keyboard.press('Enter');
    assert.equal(await tableText(page), '自带的开放号码表');
    await context.close();
  });

  test('reads a readable table saved as UTF-16 with a byte-order mark or as GB18030', async () => {
    const { context, page } = await freshPage();
    const text = fs.readFileSync(path.join(fixtures, 'own_table.tsv'), 'utf8');
    const gb = spawnSync('iconv', ['-f', 'UTF-8', '-t', 'GB18030'], { input: text }).stdout;
    const want = zzhJsonl(['张三', '欧阳修'], { data: ownDir }).map((w) => w.number);
    for (const [name, bytes] of [['own_utf16.tsv', Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(text, 'utf16le')])],
      ['own_gb18030.tsv', gb]]) {
      const file = path.join(work, name);
      fs.writeFileSync(file, bytes);
      await (await page.$('#table_file')).uploadFile(file);
      await page.waitForFunction((n) => document.getElementById('table_in_use').textContent.includes(n), {}, name);
      const got = [];
      for (const n of ['张三', '欧阳修']) {
        await requestByKeyboard(page, n);
        await waitForResult(page);
        got.push(await value(page, 'number_field'));
      }
      assert.deepEqual(got, want, name);
    }
    await context.close();
  });

  test('renumbers the batch when a table is installed or removed', async () => {
    const { context, page } = await freshPage();
    const batchNames = ['张三', '张立', '欧阳修', '仉三', '鲁迅'];
    await runBatch(page, batchNames.join('\n'));
    const numbers = () => page.$$eval('#batch_table tbody tr', (trs) => trs.map((tr) => tr.cells[2].textContent));
    const shippedNumbers = zzhJsonl(batchNames).map((w) => w.number);
    const ownNumbers = zzhJsonl(batchNames, { data: ownDir }).map((w) => w.number);
    assert.notDeepEqual(ownNumbers, shippedNumbers);
    assert.deepEqual(await numbers(), shippedNumbers);
    await (await page.$('#table_file')).uploadFile(path.join(ownDir, 'wincon.dll'));
    await page.waitForFunction(() => /^号码表已更换，已用新号码表重新获取：已完成 5 个姓名$/.test(document.getElementById('batch_status').textContent));
    assert.deepEqual(await numbers(), ownNumbers);
    const dir = fs.mkdtempSync(path.join(work, 'download-'));
    const csv = (await downloadBatch(page, context, dir)).toString('utf8').split('\r\n').slice(1, -1).map((l) => l.split(',')[1]);
    assert.deepEqual(csv, ownNumbers);
    await page.click('#table_remove');
    await page.waitForFunction(() => /^号码表已更换.*已完成 5 个姓名$/.test(document.getElementById('batch_status').textContent) &&
      document.getElementById('table_in_use').textContent === '自带的开放号码表');
    assert.deepEqual(await numbers(), shippedNumbers);
    await context.close();
  });

  test('says truly which reading a row changed in the table goes back to when the table changes', async () => {
    const { context, page } = await freshPage();
    // 翟's usual reading (zhai2) is not its first (di2); the shipped table again, as a readable own table.
    const own = path.join(work, 'shipped_again.tsv');
    execFileSync(opts.zzh, ['table', 'export', path.join(dataDir, 'wincon.dll'), own]);
    await runBatch(page, '翟林\n');
    const select = '#batch_table tbody tr[data-index="0"] select';
    assert.equal(await page.$eval(select, (e) => e.value), 'zhai2');
    await page.select(select, 'di2');
    await (await page.$('#table_file')).uploadFile(own);
    await page.waitForFunction(() => /已完成 1 个姓名$/.test(document.getElementById('batch_status').textContent) &&
      document.getElementById('table_in_use').textContent.includes('shipped_again.tsv'));
    assert.equal(await page.$eval(select, (e) => e.value), 'zhai2');
    assert.equal(await page.$eval('#batch_status', (e) => e.textContent),
      '号码表已更换，已用新号码表重新获取（表中改选的读音已恢复为默认的读音）：已完成 1 个姓名');
    await context.close();
  });
});

describe('the page', () => {
  test('opens the embedded user guide from its link', async () => {
    const { context, page } = await freshPage();
    const opened = context.waitForTarget((t) => t.type() === 'page' && t.url().startsWith('blob:'));
    await page.click('#guide_link');
    const guide = await (await opened).page();
    await guide.waitForFunction(() => document.readyState === 'complete');
    assert.equal(await guide.title(), '岚舟通用汉语著者号自动生成系统 使用说明');
    await context.close();
  });

  test('works by keyboard alone: focus order, Alt+S, Alt+N and Alt+Z', async () => {
    const { context, page } = await freshPage();
    const order = [];
    for (let i = 0; i < 4; i++) {
      await page.keyboard.press('Tab');
      order.push(await page.evaluate(() => document.activeElement.id));
    }
    assert.deepEqual(order, ['number_button', 'number_field', 'copy_button', 'process_text']);
    await page.keyboard.down('Alt');
    await page.keyboard.press('KeyN');
    await page.keyboard.up('Alt');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'name_field');
    await page.keyboard.type('欧阳修');
    await page.keyboard.down('Alt');
    await page.keyboard.press('KeyS');
    await page.keyboard.up('Alt');
    await waitForResult(page);
    assert.equal(await value(page, 'number_field'), zzhJsonl(['欧阳修'])[0].number);
    await page.keyboard.down('Alt');
    await page.keyboard.press('KeyZ');
    await page.keyboard.up('Alt');
    await page.waitForFunction(() => document.activeElement.id === 'number_field' && document.activeElement.selectionEnd > 0);
    // Every control has a name a screen reader can say.
    const unnamed = await page.evaluate(() => [...document.querySelectorAll('input, button, textarea, select')]
      .filter((e) => !e.hidden && !(e.labels && e.labels.length) && !e.getAttribute('aria-label') &&
        !e.getAttribute('aria-labelledby') && !e.textContent.trim())
      .map((e) => e.id));
    assert.deepEqual(unnamed, []);
    await context.close();
  });

  test('fits 360 px and a large high-DPI screen without sideways scrolling', async () => {
    const { context, page } = await freshPage();
    await runBatch(page, '张三\n');
    for (const viewport of [{ width: 360, height: 740, deviceScaleFactor: 3 }, { width: 2560, height: 1440, deviceScaleFactor: 2 }]) {
      await page.setViewport(viewport);
      assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth), JSON.stringify(viewport));
      const box = await (await page.$('#number_button')).boundingBox();
      assert.ok(box.x >= 0 && box.x + box.width <= viewport.width, 'the button is on the screen');
      // The copy button is a target of 24 x 24 px at least (WCAG 2.2 AA).
      const copy = await (await page.$('#copy_button')).boundingBox();
      assert.ok(copy.width >= 24 && copy.height >= 24, `copy button ${copy.width} x ${copy.height}`);
      // Each header of the batch table stands on one line.
      const lines = await page.$$eval('#batch_table thead th', (ths) => ths.map((th) => {
        const range = document.createRange();
        range.selectNodeContents(th);
        return new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size;
      }));
      assert.deepEqual(lines, [1, 1, 1, 1, 1], JSON.stringify(viewport));
    }
    await context.close();
  });

  test('allows no inline script or style but its own, and the guide keeps its styles', async () => {
    // This page's refusal of a script is a console error of its own, kept apart from the others'.
    const refusals = [];
    const context = await browser.createBrowserContext();
    const page = await browserKit.openPage(context, opts.page, refusals);
    const policy = await page.$eval('meta[http-equiv="Content-Security-Policy"]', (m) => m.content);
    assert.doesNotMatch(policy, /unsafe-inline/);
    assert.match(policy, /script-src 'sha256-[^']+' 'sha256-[^']+' 'sha256-[^']+' 'wasm-unsafe-eval' blob:;/);
    // A script the page did not bring is refused.
    const injected = await page.evaluate(() => new Promise((resolve) => {
      document.addEventListener('securitypolicyviolation', (e) => resolve(e.violatedDirective), { once: true });
      const script = document.createElement('script');
      script.textContent = 'window.injected = true';
      document.body.append(script);
    }));
    assert.match(injected, /^script-src/);
    assert.equal(await page.evaluate(() => window.injected), undefined);
    assert.equal(refusals.length, 1);
    assert.match(refusals[0], /Content[ -]Security[ -]Policy/);
    const opened = context.waitForTarget((t) => t.type() === 'page' && t.url().startsWith('blob:'));
    await page.click('#guide_link');
    const guide = await (await opened).page();
    await guide.waitForFunction(() => document.readyState === 'complete');
    assert.ok(await guide.evaluate(() => [...document.querySelectorAll('style')].every((s) => s.sheet && s.sheet.cssRules.length > 0)));
    await context.close();
  });

  test('says so when no font with Chinese characters is installed', async () => {
    const { context, page } = await freshPage();
    assert.equal(await page.$eval('#font_notice', (e) => e.hidden), true);
    await context.close();
    // A browser that sees only Latin fonts.
    const fontDir = fs.mkdtempSync(path.join(work, 'fonts-'));
    fs.writeFileSync(path.join(fontDir, 'fonts.conf'), '<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n' +
      `<fontconfig><dir>/usr/share/fonts/truetype/dejavu</dir><cachedir>${fontDir}/cache</cachedir></fontconfig>\n`);
    const latin = await launchBrowser({ ...process.env, FONTCONFIG_FILE: path.join(fontDir, 'fonts.conf') });
    try {
      const page2 = await browserKit.openPage(await latin.createBrowserContext(), opts.page, problems);
      assert.equal(await page2.$eval('#font_notice', (e) => e.hidden), false);
      assert.match(await page2.$eval('#font_notice', (e) => e.textContent), /没有可以显示汉字的字体/);
    } finally {
      await browserKit.close(latin);
    }
  });
});

describe('every page above', () => {
  test('logged no console error and made no request off the machine', () => {
    assert.deepEqual(problems, []);
  });
});
