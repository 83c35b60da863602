// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The one UTF-8 decoder of the core: incremental, so a file can be decoded in pieces cut anywhere,
// and writing UTF-16 code units into a sink, so the table loader splits fields while it decodes and
// utf8_to_u16 simply appends. Damaged input becomes U+FFFD exactly as utfcpp's replace_invalid
// replaces it: one U+FFFD for a lead byte that starts nothing, one for a sequence cut by a byte that
// is no continuation, and one for an overlong, surrogate or out-of-range sequence together with the
// continuation bytes that follow its lead; a sequence cut by the end of the text is one U+FFFD.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zzh {

/// Decodes UTF-8 given in pieces. A sink is any object with put(char16_t), called once per UTF-16
/// code unit in text order (two for a character past U+FFFF). Pieces may be cut anywhere, also
/// inside a character: the output is the same as for the whole text at once.
class utf8_decoder {
 public:
  /// `skip_bom`: a byte-order mark at the very start of the text is dropped.
  explicit utf8_decoder(bool skip_bom = true) : m_at_start(skip_bom) {}

  /// Decodes the next piece. A character cut by the end of the piece waits for the next one.
  template <typename Sink>
  void decode(std::string_view piece, Sink& sink);

  /// The end of the text: a character still waiting for its continuation bytes becomes U+FFFD.
  template <typename Sink>
  void finish(Sink& sink) {
    if (m_pending_size > 0) sink.put(replacement);
    m_pending_size = 0;
    m_skipping = false;
  }

  static constexpr char16_t replacement = u'\uFFFD';

 private:
  static constexpr bool is_trail(unsigned char c) { return (c & 0xC0) == 0x80; }
  // The length a lead byte announces, or 0 for a byte that starts no sequence.
  static constexpr std::size_t sequence_length(unsigned char c) {
    return c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  }
  // A whole sequence of `length` bytes (lead and trails checked): the character, or -1 when it is
  // overlong, a surrogate or past U+10FFFF.
  static std::int32_t code_point(const unsigned char* p, std::size_t length) {
    std::int32_t code = p[0] & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) code = (code << 6) | (p[i] & 0x3F);
    const bool overlong =
        (length == 2 && code < 0x80) || (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return -1;
    return code;
  }
  template <typename Sink>
  static void put_code_point(Sink& sink, std::int32_t code) {
    if (code < 0x10000) {
      sink.put(static_cast<char16_t>(code));
    } else {
      sink.put(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
      sink.put(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
    }
  }
  template <typename Sink>
  const unsigned char* complete_pending(const unsigned char* p, const unsigned char* end, Sink& sink);

  // A sequence begun at the end of the last piece: its bytes so far (all but the lead are trails).
  unsigned char m_pending[4] = {};
  std::size_t m_pending_size = 0;
  // After a bad sequence: the continuation bytes that follow belong to its one U+FFFD.
  bool m_skipping = false;
  // Nothing decoded yet, and a byte-order mark there is to be dropped.
  bool m_at_start;
};

template <typename Sink>
const unsigned char* utf8_decoder::complete_pending(const unsigned char* p, const unsigned char* end,
                                                    Sink& sink) {
  const std::size_t length = sequence_length(m_pending[0]);
  while (m_pending_size < length && p < end && is_trail(*p)) m_pending[m_pending_size++] = *p++;
  if (m_pending_size < length) {
    if (p == end) return p;  // still cut: wait for the next piece
    // Cut by a byte that is no continuation: one U+FFFD, and that byte starts afresh.
    sink.put(replacement);
    m_pending_size = 0;
    m_at_start = false;
    return p;
  }
  const std::int32_t code = code_point(m_pending, length);
  m_pending_size = 0;
  if (code < 0) {
    sink.put(replacement);
    m_skipping = true;
  } else if (!(m_at_start && code == 0xFEFF)) {
    put_code_point(sink, code);
  }
  m_at_start = false;
  return p;
}

template <typename Sink>
void utf8_decoder::decode(std::string_view piece, Sink& sink) {
  const auto* p = reinterpret_cast<const unsigned char*>(piece.data());
  const auto* const end = p + piece.size();
  if (m_pending_size > 0) p = complete_pending(p, end, sink);
  if (m_skipping) {
    while (p < end && is_trail(*p)) ++p;
    if (p == end) return;
    m_skipping = false;
  }
  if (m_at_start && p < end) {
    const auto size = end - p;
    if (size >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
      p += 3;
      m_at_start = false;
    } else if (!(size < 3 && p[0] == 0xEF && (size == 1 || p[1] == 0xBB))) {
      // No byte-order mark; a piece that ends inside one leaves it to complete_pending.
      m_at_start = false;
    }
  }
  while (p < end) {
    const unsigned char c = *p;
    if (c < 0x80) {
      // ASCII, the bulk of both tables.
      sink.put(c);
      ++p;
      continue;
    }
    if ((c & 0xF0) == 0xE0 && end - p >= 3 && is_trail(p[1]) && is_trail(p[2])) {
      // Three bytes, as every Chinese character of the tables takes.
      const char16_t code = static_cast<char16_t>(((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
      if (code >= 0x800 && (code < 0xD800 || code > 0xDFFF)) {
        sink.put(code);
        p += 3;
        continue;
      }
    }
    const std::size_t length = sequence_length(c);
    if (length == 0) {
      sink.put(replacement);
      ++p;
      continue;
    }
    std::size_t trails = 1;
    while (trails < length && p + trails < end && is_trail(p[trails])) ++trails;
    if (trails < length && p + trails == end) {
      // Cut by the end of the piece: the next piece (or finish) settles it.
      for (std::size_t i = 0; i < trails; ++i) m_pending[i] = p[i];
      m_pending_size = trails;
      return;
    }
    const std::int32_t code = trails < length ? -1 : code_point(p, length);
    if (code < 0) {
      sink.put(replacement);
      ++p;
      while (p < end && is_trail(*p)) ++p;
      if (p == end) m_skipping = true;
      continue;
    }
    put_code_point(sink, code);
    p += length;
  }
}

}  // namespace zzh
