// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The batch worker: the page starts it from the engine's script followed by this one and sends it
// the compiled engine and the table in use (and again whenever the table changes), then names. It
// numbers them as a batch does (no dialog: a polyphonic surname takes its first reading, and the
// row lists the readings to choose from) and sends the rows back in pieces, about every 50 ms, so
// that the page can show progress.
'use strict';

let engine = null;

async function handle(m) {
  if (m.type === 'engine') {
    // The page's compiled WebAssembly module, instantiated here once more.
    const Z = await createZzhEngine({
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(m.module, imports).then((instance) => receive(instance, m.module));
        return {};
      },
    });
    engine = new Z.PageEngine();
    return;
  }
  if (m.type === 'table') {
    const loaded = engine.load(m.container, m.dictionary, m.label);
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
    const packed = engine.numberMany(piece.map((name) => name + '\n').join(''));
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
