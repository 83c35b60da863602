// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The page's workers: the page starts one from the engine's script, text.js and this one, and sends
// it the compiled engine. The batch worker then gets the table in use (and again whenever the table
// changes) and names: it numbers them as a batch does (no dialog: a polyphonic surname takes its
// usual reading, else its first, and the row lists the readings to choose from) and sends the rows back in pieces,
// about every 50 ms, so that the page can show progress. A table worker gets one library's own
// file, checks it as zzh table install does and answers once; the page then ends it, so that a big
// or hostile file never holds the page or its memory.
'use strict';

let Z = null;
let engine = null;

// A library's own file checked: a container (a .dll, or any file the container's marker opens)
// through its exported form with the checker, after it loads at all; a readable table (UTF-8,
// UTF-16 or GB18030 text) with the checker of zzh table build, then packed. Returns {ok, messages,
// problems, warnings, container}.
function checkTable(bytes, name, dictionary) {
  const refused = (messages, problems = 0, warnings = 0) => ({ ok: false, messages, problems, warnings });
  // A container that does not load is refused with a word about that file, not with the start-up
  // warnings, which are about the program's own tables.
  const unloaded = () => refused([Z.systemTexts().ownTableDamaged]);
  const utf16 = bytes.length >= 2 && bytes[0] === 0xff && bytes[1] === 0xfe;
  let checked = /\.dll$/i.test(name) ? null : utf16 ? Z.checkContainer(bytes, name) : { opened: false };
  let container = bytes;
  if (!checked || checked.opened) {
    const loaded = engine.load(bytes, dictionary, name, '');
    if (!loaded.usable) return unloaded();
    checked = checked || Z.checkContainer(bytes, name);
    if (!checked.ok) return refused(checked.messages || [], checked.problems, checked.warnings);
  } else {
    const decoded = zzhDecodeText(bytes);
    if (decoded.error) return refused([decoded.error]);
    checked = Z.buildTable(decoded.text, name);
    if (!checked.ok) return refused(checked.messages, checked.problems, checked.warnings);
    container = checked.container;
    const loaded = engine.load(container, dictionary, name, '');
    if (!loaded.usable) return unloaded();
  }
  return { ok: true, messages: checked.messages, problems: 0, warnings: checked.warnings, container };
}

async function handle(m) {
  if (m.type === 'engine') {
    // The page's compiled WebAssembly module, instantiated here once more.
    Z = await createZzhEngine({
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(m.module, imports).then((instance) => receive(instance, m.module));
        return {};
      },
    });
    engine = new Z.PageEngine();
    return;
  }
  if (m.type === 'check') {
    const bytes = m.bytes || new Uint8Array(await m.file.arrayBuffer());
    const result = checkTable(bytes, m.name, m.dictionary);
    self.postMessage({ type: 'checked', ...result }, result.container ? [result.container.buffer] : []);
    return;
  }
  if (m.type === 'table') {
    const loaded = engine.load(m.container, m.dictionary, m.label, m.usual);
    if (!loaded.usable) self.postMessage({ type: 'failed', run: m.run, messages: loaded.messages.map((x) => x.text) });
    else if (m.warmUp) engine.warmUp(m.warmUp);
    return;
  }
  if (m.type !== 'run') return;
  // Pieces of names numbered in one engine call, sized to take about 50 ms each; the packed rows
  // go to the page as one text and one index (transferred, not copied).
  const names = m.names;
  const total = names.length;
  const decoder = new TextDecoder('utf-16le');
  let size = 100;
  for (let start = 0; start < total;) {
    const piece = names.slice(start, start + size);
    const t0 = performance.now();
    const packed = engine.numberMany(piece);
    const text = decoder.decode(packed.text);
    const index = packed.index.slice();
    const elapsed = performance.now() - t0;
    self.postMessage({ type: 'rows', run: m.run, start, count: piece.length, text, index, done: start + piece.length, total },
      [index.buffer]);
    start += piece.length;
    size = Math.max(10, Math.min(5000, Math.round(size * 50 / Math.max(elapsed, 1))));
  }
}

// Messages are handled strictly in order: the table before the names.
let queue = Promise.resolve();
self.onmessage = (e) => {
  queue = queue
    .then(() => handle(e.data))
    .catch((error) => self.postMessage({ type: 'failed', run: e.data.run, messages: [String(error && error.message)] }));
};
