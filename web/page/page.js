// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The page's main thread: start-up (the engine, the shipped or the library's own table), one
// request as the window makes it (with the pronunciation chooser as a modal dialog), the copy
// button, the guide, the library's own table kept in IndexedDB, and the batch, which a Web Worker
// numbers off the main thread. Every rule runs in the engine (WebAssembly); this script only moves
// texts between the engine and the controls.
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);

  function bytesOf(id) {
    const b64 = $(id).textContent;
    if (Uint8Array.fromBase64) return Uint8Array.fromBase64(b64);
    const bin = atob(b64);
    const out = new Uint8Array(bin.length);
    for (let i = 0; i < bin.length; i++) out[i] = bin.charCodeAt(i);
    return out;
  }

  // The engine's WebAssembly compiles in the background while the rest starts.
  const wasmModule = WebAssembly.compile(bytesOf('zzh-wasm'));
  const shipped = {
    container: bytesOf('zzh-container'),
    dictionary: bytesOf('zzh-dictionary'),
    usual: bytesOf('zzh-usual-readings'),
  };

  // The engine module over an already compiled WebAssembly module (the page's and the worker's).
  function engineWith(module) {
    return createZzhEngine({
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module));
        return {};
      },
    });
  }

  let compiled = null; // the compiled WebAssembly module
  let Z = null;        // the engine module
  let engine = null;   // the main thread's PageEngine
  let texts = null;    // the system's own texts, from the engine
  // The table in use: the bytes every engine (the page's and the worker's) loads, and its label.
  let table = null;    // {container, label, own: null | {name, lastModified}}
  let busy = false;    // a request (with its chooser) is running

  // The message box: modal, one OK button; resolves when dismissed.
  function showBox(kind, title, text) {
    return new Promise((resolve) => {
      const box = $('message_box');
      $('box_title').textContent = title;
      $('box_text').textContent = text;
      $('box_icon').className = 'box-icon ' + kind;
      const done = () => {
        box.removeEventListener('close', done);
        resolve();
      };
      box.addEventListener('close', done);
      box.showModal();
      $('box_ok').focus();
    });
  }
  $('box_ok').addEventListener('click', () => $('message_box').close());

  const boxKind = { missing_container: 'stop', warning: 'warning', empty_table: 'information' };
  async function showStartupMessages(messages) {
    for (const m of messages) await showBox(boxKind[m.kind] || 'warning', m.title, m.text);
  }

  // The pronunciation chooser: readings in order, the usual one selected; Enter, Esc, the button and
  // a double-click all hand back the selected reading; closing it any other way hands back ''.
  function choose(surname, readings, usual) {
    return new Promise((resolve) => {
      const dialog = $('reading_chooser');
      const list = $('reading_list');
      const button = $('choose_button');
      $('chooser_title').textContent = Z.chooserTitle(surname);
      list.replaceChildren(...readings.map((r) => new Option(r, r)));
      list.size = Math.max(2, Math.min(readings.length, 8));
      if (readings.length > 0) list.selectedIndex = usual < readings.length ? usual : 0;

      let finished = false;
      const finish = (reading) => {
        if (finished) return;
        finished = true;
        button.removeEventListener('click', press);
        list.removeEventListener('dblclick', onDoubleClick);
        dialog.removeEventListener('keydown', onKey, true);
        dialog.removeEventListener('cancel', onCancel);
        dialog.removeEventListener('close', onClose);
        if (dialog.open) dialog.close();
        resolve(reading);
      };
      const press = () => finish(list.selectedIndex >= 0 ? list.options[list.selectedIndex].value : '');
      const onKey = (e) => {
        // Enter and Esc both press the one button, which is the default and the cancel button;
        // Alt+S is the button's own key, as its label says.
        const altS = e.altKey && !e.ctrlKey && !e.metaKey && e.code === 'KeyS';
        if (e.key === 'Enter' || e.key === 'Escape' || altS) {
          e.preventDefault();
          e.stopPropagation();
          press();
        }
      };
      const onDoubleClick = (e) => {
        const option = e.target.closest ? e.target.closest('option') : null;
        if (option) option.selected = true;
        // The press is posted, so the dialog closes exactly as for a click.
        setTimeout(press, 0);
      };
      const onCancel = (e) => {
        e.preventDefault();
        press();
      };
      const onClose = () => finish('');
      button.addEventListener('click', press);
      list.addEventListener('dblclick', onDoubleClick);
      dialog.addEventListener('keydown', onKey, true);
      dialog.addEventListener('cancel', onCancel);
      dialog.addEventListener('close', onClose);
      dialog.showModal();
      list.focus();
    });
  }

  // Numbers a name, putting each question of a polyphonic surname to the chooser in turn.
  async function numberAsked(name) {
    const answers = [];
    let result = engine.number(name, answers, false);
    while (result.pending) {
      const question = result.questions[answers.length];
      answers.push(await choose(question.surname, question.readings, question.usual));
      result = engine.number(name, answers, false);
    }
    return result;
  }

  async function request() {
    if (busy || !engine) return;
    busy = true;
    try {
      const result = await numberAsked($('name_field').value);
      $('number_field').value = result.number;
      // The default value, unlike the value, keeps the display form's CR LF as they are.
      $('process_text').defaultValue = Z.displayProcess(result.process);
      $('process_text').scrollTop = 0;
    } finally {
      busy = false;
      // Ready for the next name: typing replaces the previous one.
      $('name_field').focus();
      $('name_field').select();
    }
  }

  async function copyNumber() {
    const text = $('number_field').value;
    try {
      if (navigator.clipboard && navigator.clipboard.writeText) {
        await navigator.clipboard.writeText(text);
        return;
      }
    } catch (e) {
      // No permission (or no focus): the copy command below still works from the click.
    }
    const put = (e) => {
      e.clipboardData.setData('text/plain', text);
      e.preventDefault();
    };
    document.addEventListener('copy', put, { once: true });
    try {
      document.execCommand('copy');
    } finally {
      document.removeEventListener('copy', put);
    }
  }

  function selectOnFocus(input) {
    input.addEventListener('focus', () => input.select());
    // A press that brings the focus would place the caret after the focus event and undo the
    // selection: the press only focuses.
    input.addEventListener('mousedown', (e) => {
      if (document.activeElement !== input && e.button === 0) {
        e.preventDefault();
        input.focus();
      }
    });
  }

  // The library's own table in IndexedDB: one record {name, lastModified, bytes}.
  const store = {
    open() {
      return new Promise((resolve, reject) => {
        const req = indexedDB.open('zzh', 1);
        req.onupgradeneeded = () => req.result.createObjectStore('table');
        req.onsuccess = () => resolve(req.result);
        req.onerror = () => reject(req.error);
      });
    },
    async run(mode, action) {
      const db = await this.open();
      try {
        return await new Promise((resolve, reject) => {
          const tx = db.transaction('table', mode);
          const req = action(tx.objectStore('table'));
          tx.oncomplete = () => resolve(req.result);
          tx.onerror = () => reject(tx.error);
          tx.onabort = () => reject(tx.error);
        });
      } finally {
        db.close();
      }
    },
    get() { return this.run('readonly', (s) => s.get('own')); },
    put(record) { return this.run('readwrite', (s) => s.put(record, 'own')); },
    remove() { return this.run('readwrite', (s) => s.delete('own')); },
  };

  function dateText(ms) {
    const d = new Date(ms);
    const two = (n) => String(n).padStart(2, '0');
    return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())} ${two(d.getHours())}:${two(d.getMinutes())}`;
  }

  function showTableInUse() {
    $('table_in_use').textContent = table.own
      ? `本馆号码表 ${table.own.name}（文件日期 ${dateText(table.own.lastModified)}）`
      : '自带的开放号码表';
    $('table_remove').hidden = !table.own;
  }

  // A library's own file is read and checked in a worker of its own, which is ended afterwards:
  // the page stays usable meanwhile, and a big or hostile file cannot hold it.
  const tableSizeLimit = 20 * 1024 * 1024;
  const megabytes = (n) => (n / 1048576).toFixed(1);

  function checkInWorker(message) {
    return new Promise((resolve) => {
      const worker = new Worker(workerUrl());
      const done = (result) => {
        worker.terminate();
        resolve(result);
      };
      worker.onmessage = (e) => {
        if (e.data.type === 'checked') done(e.data);
        else if (e.data.type === 'failed') done({ ok: false, messages: e.data.messages, problems: 0, warnings: 0 });
      };
      worker.onerror = (e) => {
        e.preventDefault();
        done({ ok: false, messages: [`检查时出错：${e.message || '浏览器的内存不足'}`], problems: 0, warnings: 0 });
      };
      worker.postMessage({ type: 'engine', module: compiled });
      worker.postMessage({ type: 'check', dictionary: shipped.dictionary, ...message });
    });
  }

  // The lines that say why a file was not taken: the checker's first lines and, when it found more,
  // how many there are in all.
  function refusalLines(name, outcome) {
    const lines = [`${name} 未被采用：`, ...outcome.messages];
    const found = outcome.problems + outcome.warnings;
    if (found > outcome.messages.length) {
      lines.push(`共有 ${outcome.problems} 个问题${outcome.warnings ? `、${outcome.warnings} 个警告` : ''}，以上只列出前 ${outcome.messages.length} 条。`);
    }
    return lines;
  }

  // Checks a library's own file (a stored record {name, lastModified, bytes}, or a File) in a worker
  // and, when it passes, loads it into the page's engine. Returns {ok, messages, problems, warnings}.
  async function loadOwn(record) {
    const outcome = await checkInWorker(record.bytes ? { bytes: record.bytes, name: record.name }
      : { file: record.file, name: record.name });
    if (!outcome.ok) return outcome;
    const loaded = engine.load(outcome.container, shipped.dictionary, record.name, shipped.usual);
    if (!loaded.usable) return { ok: false, messages: [texts.ownTableDamaged], problems: 0, warnings: 0 };
    table = { container: outcome.container, label: record.name, own: { name: record.name, lastModified: record.lastModified } };
    return outcome;
  }

  function useShipped() {
    const loaded = engine.load(shipped.container, shipped.dictionary, texts.containerFile, shipped.usual);
    table = { container: shipped.container, label: texts.containerFile, own: null };
    return loaded;
  }

  function showTableMessages(lines) {
    $('table_messages').textContent = lines.join('\n');
    $('table_messages').hidden = lines.length === 0;
  }

  async function openOwnTable(file) {
    if (file.size > tableSizeLimit) {
      const lines = [`${file.name} 未被采用：文件有 ${megabytes(file.size)} MB，超过了号码表文件 20 MB 的上限`
        + '（自带的号码表约 0.1 MB）。'];
      showTableMessages(lines);
      await showBox('warning', texts.warningTitle, lines.join('\n'));
      return;
    }
    $('table_open').disabled = true;
    $('table_status').textContent = `正在检查 ${file.name}（${megabytes(file.size)} MB）……`;
    let outcome;
    try {
      outcome = await loadOwn({ file, name: file.name, lastModified: file.lastModified });
    } finally {
      $('table_open').disabled = false;
      $('table_status').textContent = '';
    }
    if (!outcome.ok) {
      // Refused: the table in use stays as it was (the engine only takes a usable load).
      const lines = refusalLines(file.name, outcome);
      showTableMessages(lines);
      await showBox('warning', texts.warningTitle, lines.join('\n'));
      return;
    }
    showTableMessages(outcome.messages);
    showTableInUse();
    tableChanged();
    try {
      await store.put({ name: file.name, lastModified: file.lastModified, bytes: new Uint8Array(await file.arrayBuffer()) });
    } catch (e) {
      showTableMessages([`${file.name} 已在使用，但本浏览器无法保存它（${e && e.message}），下次打开页面时需要重新打开。`]);
    }
  }

  async function removeOwnTable() {
    try {
      await store.remove();
    } catch (e) {
      // Nothing stored: nothing to remove.
    }
    useShipped();
    showTableMessages([]);
    showTableInUse();
    tableChanged();
  }

  // The batch: a worker numbers the names and sends the rows packed (see numberMany); a row is
  // unpacked when it is shown or written out. The table shows one page of rows at a time.
  const pageRows = 100;
  const batch = {
    worker: null,
    workerTable: null, // the table the worker has loaded
    run: 0,
    names: [],
    chunks: [],        // {start, count, text, index} as the worker sent them
    chunkOf: null,     // row -> its chunk
    changed: new Map(), // row -> its result after a reading was changed in the table
    done: 0,
    page: 0,
    status: '',        // what the status line says before the count (after a table change)
    onlyPolyphonic: false,
    shown: [],         // the rows the table pages through
  };

  // Every worker runs the engine's script, the text decoder and the worker's own script.
  let workerBlobUrl = null;
  function workerUrl() {
    if (!workerBlobUrl) {
      const source = ['zzh-engine', 'zzh-text', 'zzh-worker'].map((id) => $(id).textContent).join('\n');
      workerBlobUrl = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
    }
    return workerBlobUrl;
  }

  // The worker with the table in use. A new worker (the first, or after a batch was stopped) warms
  // its engine up while the user has not yet started a batch.
  function readyWorker() {
    if (!batch.worker) {
      batch.worker = new Worker(workerUrl());
      batch.worker.postMessage({ type: 'engine', module: compiled });
      batch.worker.onmessage = (e) => onWorkerMessage(e.data);
      batch.worker.onerror = (e) => {
        $('batch_status').textContent = '批量获取出错：' + (e.message || '');
      };
      batch.workerTable = null;
    }
    if (batch.workerTable !== table) {
      batch.worker.postMessage({ type: 'table', run: batch.run, container: table.container,
        dictionary: shipped.dictionary, usual: shipped.usual, label: table.label, warmUp: 2000 });
      batch.workerTable = table;
    }
  }

  // The names of a pasted text or a .txt file: one a line, as zzh reads standard input (the line's
  // CR LF removed; a final line end ends the last name, not a new one).
  function linesOf(text) {
    if (text === '') return [];
    const lines = text.split('\n').map((l) => (l.endsWith('\r') ? l.slice(0, -1) : l));
    if (lines[lines.length - 1] === '') lines.pop();
    return lines;
  }

  // The names of an opened file: a .csv through the core's CSV reader, as zzh sheet reads it (the
  // first row is the header, which names the name column; quoted cells may hold line breaks), any
  // other file one name a line. Returns {names} or {error}.
  function namesOfFile(name, bytes) {
    const decoded = zzhDecodeText(bytes);
    if (decoded.error) return decoded;
    if (!/\.csv$/i.test(name)) return { names: linesOf(decoded.text) };
    const read = Z.csvNames(decoded.text);
    if (read.ok) return { names: read.names };
    if (read.noNameColumn) {
      return { error: 'CSV 文件的第一行是表头，但其中没有“著者”“作者”“责任者”“author”或“name”列，无法知道姓名在哪一列。' };
    }
    return { error: `CSV 文件无法读取（${read.error}）。` };
  }

  // Row i of the batch: {number, process, reason, overLimit, questions: [{surname, reading, readings}]}:
  // reason says why it has no number.
  function batchRow(i) {
    const own = batch.changed.get(i);
    if (own) return own;
    const chunk = batch.chunks[batch.chunkOf[i]];
    const { text, index } = chunk;
    let p = index[i - chunk.start];
    let at = index[p++];
    const take = () => {
      const end = index[p++];
      const field = text.slice(at, end);
      at = end;
      return field;
    };
    const number = take();
    const process = take();
    const reason = take();
    const overLimit = index[p++] === 1;
    const questions = [];
    for (let q = index[p++]; q > 0; q--) {
      const surname = take();
      const reading = take();
      const readings = [];
      for (let r = index[p++]; r > 0; r--) readings.push(take());
      questions.push({ surname, reading, readings });
    }
    return { number, process, reason, overLimit, questions };
  }

  // The names of the batch field: those of the file opened into it while it is unchanged (a
  // quoted CSV cell may hold a line break, which the field shows as a space), else one a line.
  const opened = { names: null, shown: null };
  function fieldNames() {
    const text = $('batch_names').value;
    return opened.names && text === opened.shown ? opened.names : linesOf(text);
  }

  function runBatch(names, status) {
    // A batch still running is stopped: its worker is busy until it ends.
    if (batch.worker && batch.done < batch.names.length) {
      batch.worker.terminate();
      batch.worker = null;
    }
    batch.run++;
    batch.names = names;
    batch.chunks = [];
    batch.chunkOf = new Int32Array(names.length);
    batch.changed = new Map();
    batch.done = 0;
    batch.page = 0;
    refreshShown();
    $('batch_download').disabled = true;
    $('batch_progress').max = Math.max(1, names.length);
    $('batch_progress').value = 0;
    batch.status = status || '';
    $('batch_status').textContent = names.length ? `${batch.status}0 / ${names.length}` : batch.status + '没有姓名';
    if (!names.length) return;
    readyWorker();
    batch.worker.postMessage({ type: 'run', run: batch.run, names });
  }

  // The table in use changed: a batch already numbered (or under way) is numbered again with it,
  // so that its rows and its download never mix two tables; readings changed in the table go back
  // to the one a batch takes (the usual reading, else the first), and the status line says so.
  function tableChanged() {
    if (!batch.names.length) return;
    runBatch(batch.names, batch.changed.size
      ? '号码表已更换，已用新号码表重新获取（表中改选的读音已恢复为默认的读音）：'
      : '号码表已更换，已用新号码表重新获取：');
  }

  function onWorkerMessage(m) {
    if (m.type === 'failed') {
      $('batch_status').textContent = '批量获取出错：' + m.messages.join(' ');
      return;
    }
    if (m.run !== batch.run) return;
    batch.chunkOf.fill(batch.chunks.length, m.start, m.start + m.count);
    batch.chunks.push(m);
    batch.done = m.done;
    $('batch_progress').value = m.done;
    $('batch_status').textContent = `${batch.status}${m.done} / ${m.total}`;
    const finished = m.done === m.total;
    if (finished) {
      $('batch_status').textContent = `${batch.status}已完成 ${m.total} 个姓名`;
      $('batch_download').disabled = false;
    }
    // The page in view is drawn again only while it is still filling, or at the end.
    if (finished || batch.done - m.count < (batch.page + 1) * pageRows || batch.onlyPolyphonic) refreshShown();
  }

  // The rows the table pages through: all that are numbered, or only those with a polyphonic surname.
  function refreshShown() {
    const shown = [];
    for (let i = 0; i < batch.done; i++) if (!batch.onlyPolyphonic || batchRow(i).questions.length) shown.push(i);
    batch.shown = shown;
    const pages = Math.max(1, Math.ceil(shown.length / pageRows));
    batch.page = Math.min(batch.page, pages - 1);
    drawPage();
  }

  function drawPage() {
    const pages = Math.max(1, Math.ceil(batch.shown.length / pageRows));
    const from = batch.page * pageRows;
    const rows = batch.shown.slice(from, from + pageRows).map(rowElement);
    $('batch_table').tBodies[0].replaceChildren(...rows);
    $('batch_page').textContent = `第 ${batch.page + 1} / ${pages} 页`;
    $('batch_prev').disabled = batch.page === 0;
    $('batch_next').disabled = batch.page >= pages - 1;
  }

  function rowElement(index) {
    const r = batchRow(index);
    const tr = document.createElement('tr');
    tr.dataset.index = index;
    tr.className = r.questions.length ? 'polyphonic' : '';
    const cell = (text, cls) => {
      const td = document.createElement('td');
      td.textContent = text;
      if (cls) td.className = cls;
      return td;
    };
    const readings = document.createElement('td');
    if (r.questions.length) {
      const tag = document.createElement('span');
      tag.className = 'tag';
      tag.textContent = '多音';
      readings.append(tag);
    }
    r.questions.forEach((q, k) => {
      const select = document.createElement('select');
      select.setAttribute('aria-label', `第 ${index + 1} 行“${q.surname}”的读音`);
      select.append(...q.readings.map((reading) => new Option(reading, reading)));
      select.value = q.reading;
      select.dataset.question = k;
      readings.append(select);
    });
    const processCell = document.createElement('td');
    const toggle = document.createElement('button');
    toggle.type = 'button';
    toggle.textContent = '过程';
    toggle.className = 'process-toggle';
    toggle.setAttribute('aria-expanded', 'false');
    toggle.setAttribute('aria-label', `第 ${index + 1} 行的获取过程`);
    processCell.append(toggle);
    if (!r.number && r.reason) {
      // Why the row has no number, in the core's words.
      const reason = document.createElement('span');
      reason.className = 'reason';
      reason.textContent = r.reason;
      processCell.append(reason);
    }
    tr.append(cell(String(index + 1)), cell(batch.names[index]), cell(r.overLimit ? texts.overLimit : r.number, 'number'),
      readings, processCell);
    return tr;
  }

  function toggleProcess(tr, button) {
    const next = tr.nextElementSibling;
    if (next && next.classList.contains('process-row')) {
      next.remove();
      button.setAttribute('aria-expanded', 'false');
      return;
    }
    const r = batchRow(Number(tr.dataset.index));
    const row = document.createElement('tr');
    row.className = 'process-row';
    const td = document.createElement('td');
    td.colSpan = 5;
    const pre = document.createElement('pre');
    pre.textContent = Z.displayProcess(r.process);
    td.append(pre);
    row.append(td);
    tr.after(row);
    button.setAttribute('aria-expanded', 'true');
  }

  // A reading changed in the table: the row is numbered again with the readings its selects hold
  // up to the changed one.
  function changeReading(tr, select) {
    const index = Number(tr.dataset.index);
    const k = Number(select.dataset.question);
    const answers = [...tr.querySelectorAll('select')].slice(0, k + 1).map((s) => s.value);
    batch.changed.set(index, engine.number(batch.names[index], answers, true));
    const fresh = rowElement(index);
    const wasOpen = tr.nextElementSibling && tr.nextElementSibling.classList.contains('process-row');
    if (wasOpen) tr.nextElementSibling.remove();
    tr.replaceWith(fresh);
    if (wasOpen) toggleProcess(fresh, fresh.querySelector('.process-toggle'));
    const again = fresh.querySelectorAll('select')[k];
    if (again) again.focus();
  }

  // A cell that a spreadsheet program would take for a formula gets a leading apostrophe, which
  // it shows as text.
  function csvField(text) {
    const safe = /^[=+\-@\t\r]/.test(text) ? "'" + text : text;
    return /[",\r\n]/.test(safe) ? '"' + safe.replace(/"/g, '""') + '"' : safe;
  }

  // UTF-8 with a byte-order mark and CR LF record ends, so that Excel opens it right.
  function batchCsv() {
    const lines = ['著者姓名,著者号,多音字读音,获取过程'];
    for (let i = 0; i < batch.done; i++) {
      const r = batchRow(i);
      const readings = r.questions.map((q) => q.surname + ':' + q.reading).join(' ');
      // A name over the limit has no number: its process column says why.
      lines.push([batch.names[i], r.number, readings, r.overLimit ? r.reason : r.process].map(csvField).join(','));
    }
    return new TextEncoder().encode('\uFEFF' + lines.join('\r\n') + '\r\n');
  }

  function download(bytes, name, type) {
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  function wire() {
    $('request_form').addEventListener('submit', (e) => {
      e.preventDefault();
      request();
    });
    $('copy_button').addEventListener('click', copyNumber);
    selectOnFocus($('name_field'));
    selectOnFocus($('number_field'));
    document.addEventListener('keydown', (e) => {
      if (!e.altKey || e.ctrlKey || e.metaKey || document.querySelector('dialog[open]')) return;
      const key = e.code === 'KeyN' ? 'n' : e.code === 'KeyS' ? 's' : e.code === 'KeyZ' ? 'z' : '';
      if (!key) return;
      e.preventDefault();
      if (key === 'n') $('name_field').focus();
      else if (key === 'z') $('number_field').focus();
      else $('number_button').click();
    });

    $('table_open').addEventListener('click', () => $('table_file').click());
    $('table_file').addEventListener('change', async () => {
      const file = $('table_file').files[0];
      $('table_file').value = '';
      if (file) await openOwnTable(file);
    });
    $('table_remove').addEventListener('click', removeOwnTable);

    $('batch_open').addEventListener('click', () => $('batch_file').click());
    $('batch_file').addEventListener('change', async () => {
      const file = $('batch_file').files[0];
      $('batch_file').value = '';
      if (!file) return;
      if (file.size > tableSizeLimit) {
        $('batch_status').textContent = `${file.name} 未被打开：文件有 ${megabytes(file.size)} MB，超过了 20 MB 的上限。`;
        return;
      }
      const read = namesOfFile(file.name, new Uint8Array(await file.arrayBuffer()));
      if (read.error) {
        $('batch_status').textContent = `${file.name} 未被打开：${read.error}`;
        return;
      }
      opened.names = read.names;
      $('batch_names').value = read.names.map((n) => n.replace(/\r\n|[\r\n]/g, ' ')).join('\n');
      opened.shown = $('batch_names').value;
      runBatch(read.names);
    });
    $('batch_run').addEventListener('click', () => runBatch(fieldNames()));
    $('batch_download').addEventListener('click', () => download(batchCsv(), '著者号.csv', 'text/csv;charset=utf-8'));
    $('batch_table').addEventListener('click', (e) => {
      const button = e.target.closest('button.process-toggle');
      if (button) toggleProcess(button.closest('tr'), button);
    });
    $('batch_table').addEventListener('change', (e) => {
      if (e.target.tagName === 'SELECT') changeReading(e.target.closest('tr'), e.target);
    });
    $('batch_prev').addEventListener('click', () => { batch.page--; drawPage(); });
    $('batch_next').addEventListener('click', () => { batch.page++; drawPage(); });
    $('batch_polyphonic').addEventListener('change', () => {
      batch.onlyPolyphonic = $('batch_polyphonic').checked;
      batch.page = 0;
      refreshShown();
    });
  }

  // Without a font that has Chinese characters every name would show as boxes. A Chinese
  // character is as wide as the font is high in every Chinese font; a missing one is drawn as the
  // browser's box for a missing glyph (Firefox's shows the code point, narrower), alike for every
  // character that no font has. Either sign puts up the notice.
  function checkCjkFont() {
    const size = 32;
    const canvas = document.createElement('canvas');
    canvas.width = canvas.height = size + 16;
    const g = canvas.getContext('2d', { willReadFrequently: true });
    g.font = `${size}px ${getComputedStyle(document.body).fontFamily}`;
    g.textBaseline = 'top';
    const draw = (ch) => {
      g.clearRect(0, 0, canvas.width, canvas.height);
      g.fillText(ch, 4, 4);
      return g.getImageData(0, 0, canvas.width, canvas.height).data;
    };
    const missing = draw('\u{10FFFD}');
    const drawn = draw('著');
    const asMissing = drawn.every((v, i) => v === missing[i]);
    const narrow = Math.abs(g.measureText('著').width - size) > size / 20;
    $('font_notice').hidden = !(asMissing || narrow);
  }

  async function start() {
    wire();
    const guide = new Blob([bytesOf('zzh-guide')], { type: 'text/html;charset=utf-8' });
    $('guide_link').href = URL.createObjectURL(guide);

    compiled = await wasmModule;
    Z = await engineWith(compiled);
    engine = new Z.PageEngine();
    texts = Z.systemTexts();
    // What process_text shows before the first request, and the name field's length, as the window has them.
    $('process_text').defaultValue = texts.firstNotice;
    $('name_field').maxLength = texts.nameEntryLimit;
    document.title = texts.windowTitle;
    $('title').textContent = texts.windowTitle;
    $('introduction').textContent = texts.introduction;
    const loaded = useShipped();
    checkCjkFont();
    await showStartupMessages(loaded.messages);

    let record = null;
    try {
      record = await store.get();
    } catch (e) {
      // No storage (a private window, say): the shipped table it is.
    }
    if (record) {
      const outcome = await loadOwn(record);
      if (!outcome.ok) {
        showTableMessages([`保存的本馆号码表 ${record.name} 无法使用，现在使用自带的开放号码表：`, ...outcome.messages]);
        $('table_remove').hidden = false;
      }
    }
    showTableInUse();
    if (record && !table.own) $('table_remove').hidden = false;

    $('name_field').disabled = false;
    $('number_button').disabled = false;
    $('batch_run').disabled = false;
    $('name_field').focus();
    document.documentElement.dataset.state = 'ready';
    performance.mark('zzh-ready');
    document.dispatchEvent(new Event('zzh-ready'));
    setTimeout(readyWorker, 0);
  }

  start().catch((e) => {
    document.documentElement.dataset.state = 'failed';
    $('table_in_use').textContent = '页面无法启动：' + (e && e.message ? e.message : e);
  });
})();
