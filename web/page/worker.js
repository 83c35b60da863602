// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The batch worker: the page starts it from the engine's script followed by this one, sends it the
// compiled engine, the table in use, then the names. It numbers them as a batch does (no dialog: a polyphonic surname
// takes its first reading, and the row lists the readings to choose from) and sends the rows back
// in pieces, about every 50 ms, so that the page can show progress and stays responsive.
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
    return;
  }
  if (m.type !== 'run') return;
  const names = m.names;
  const total = names.length;
  let rows = [];
  let start = 0;
  let last = performance.now();
  for (let i = 0; i < total; i++) {
    const r = engine.number(names[i], [], true);
    rows.push({ number: r.number, process: r.process, questions: r.questions, overLimit: r.overLimit });
    const now = performance.now();
    if (now - last >= 50 || i === total - 1) {
      self.postMessage({ type: 'rows', run: m.run, start, rows, done: i + 1, total });
      start = i + 1;
      rows = [];
      last = now;
    }
  }
}

// Messages are handled strictly in order: the table before the names.
let queue = Promise.resolve();
self.onmessage = (e) => {
  queue = queue
    .then(() => handle(e.data))
    .catch((error) => self.postMessage({ type: 'failed', run: e.data.run, messages: [String(error && error.message)] }));
};
