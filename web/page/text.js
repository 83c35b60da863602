// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The text of a file a user opens (names for the batch, a library's own table), for the page and its
// workers alike: UTF-8, UTF-16 with a byte-order mark, or GB18030 as Chinese Windows programs save
// it. Anything else (a text that is none of them, a binary file) is refused with a message rather
// than read as garbage. Returns {text} or {error}.
'use strict';

function zzhDecodeText(bytes) {
  const decode = (label, from) => new TextDecoder(label, { fatal: true, ignoreBOM: true }).decode(bytes.subarray(from));
  const notText = { error: '文件不是 UTF-8、带字节序标记的 UTF-16 或 GB18030 文本，无法读取；请在编辑器或电子表格程序中另存为 UTF-8 文本后再打开。' };
  let text = null;
  try {
    if (bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf) text = decode('utf-8', 3);
    else if (bytes[0] === 0xff && bytes[1] === 0xfe) text = decode('utf-16le', 2);
    else if (bytes[0] === 0xfe && bytes[1] === 0xff) text = decode('utf-16be', 2);
  } catch (e) {
    return { error: '文件开头的字节序标记与其内容不符，无法读取。' };
  }
  // A zero character is in no text either: UTF-32's byte-order mark starts as UTF-16's does, and
  // the rest then reads as UTF-16 with a zero after every character.
  if (text !== null) return text.includes('\0') ? notText : { text };
  // A zero byte is in no text of these encodings: UTF-16 without a byte-order mark, or no text.
  if (!bytes.includes(0)) {
    for (const label of ['utf-8', 'gb18030']) {
      try {
        return { text: decode(label, 0) };
      } catch (e) {
        // not this one
      }
    }
  }
  return notText;
}
