// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "records/formats/input_encoding.h"

#include <utf8.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "util/encoding_converter.h"

namespace zzh {

namespace {

// A character's bytes may be cut by the end of a block: up to three of them wait for the next block
// (UTF-8 and GB18030 characters are at most four bytes long).
constexpr std::size_t longest_cut = 3;

// Reads `in` to its end; `take(pending, end)` checks what is pending and returns how many of its
// first bytes are done with (npos: a fault), leaving the rest for the next block.
template <class Check>
bool read_through(std::istream& in, Check take) {
  std::string pending;
  char block[1 << 16];
  for (bool end = false; !end;) {
    in.read(block, sizeof block);
    const auto got = static_cast<std::size_t>(in.gcount());
    end = got < sizeof block;
    pending.append(block, got);
    const std::size_t done = take(pending, end);
    if (done == std::string::npos) return false;
    pending.erase(0, done);
  }
  return true;
}

// Whether a read of `in` failed, which the stream says as bad, not as its end.
bool read_failed(std::istream& in, whole_file_encoding& result) {
  if (in.bad()) {
    result = whole_file_encoding{};
    result.unreadable = true;
  }
  return result.unreadable;
}

// A stretch without a record's end this long is judged a piece at a time, each cut at an ASCII byte
// (which ends a UTF-8 character), so that a file without record ends holds no more than this.
constexpr std::size_t longest_record_piece = 1 << 20;

// The ends of the records in a block: after each terminator or "record>", each looked for once.
class record_ends {
 public:
  explicit record_ends(const std::string& bytes)
      : m_bytes(bytes), m_terminator(bytes.find('\x1D')), m_tag(bytes.find("record>")) {}
  /// Where the record that starts at `from` ends, or npos.
  std::size_t after(std::size_t from) {
    if (m_terminator < from) m_terminator = m_bytes.find('\x1D', from);
    if (m_tag < from) m_tag = m_bytes.find("record>", from);
    if (m_terminator == std::string::npos && m_tag == std::string::npos) return std::string::npos;
    return m_terminator < m_tag ? m_terminator + 1 : m_tag + 7;
  }

 private:
  const std::string& m_bytes;
  std::size_t m_terminator, m_tag;
};

bool is_high(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// Whether GB18030 reads an ASCII byte into a character of the record (a GBK character's second byte
// from @ to ~, a four-byte character's digits), which it never does in the bytes of UTF-8 text.
bool has_gb18030_ascii_byte(std::string_view record) {
  for (std::size_t i = 0; i < record.size(); i += is_high(record[i]) ? 2 : 1)
    if (is_high(record[i]) && i + 1 < record.size() && !is_high(record[i + 1])) return true;
  return false;
}

// Whether a character read as UTF-8 is one that the text of a Chinese record holds: ASCII, Latin
// letters with marks (pinyin), punctuation, CJK symbols and full-width forms, ideographs.
bool is_record_character(char32_t c) {
  return c < 0x80 || (c >= 0xA0 && c <= 0x24F) || (c >= 0x2000 && c <= 0x206F) || (c >= 0x3000 && c <= 0x303F) ||
         (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
         (c >= 0x20000 && c <= 0x2FFFF);
}

// Whether the record's bytes hold text outside ASCII, all of it valid UTF-8 that reads as a Chinese
// record's text: in a short record (a name of two or three characters alone) GBK bytes are valid
// UTF-8 now and then, but they give characters no record holds (Hebrew, the private use area, the
// unassigned planes) or no common ideograph, or GB18030 reads an ASCII byte into them.
bool is_utf8_record(std::string_view record) {
  if (!std::any_of(record.begin(), record.end(), is_high) || !utf8::is_valid(record.begin(), record.end()) ||
      has_gb18030_ascii_byte(record))
    return false;
  bool ideograph = false;
  for (auto at = record.begin(); at != record.end();) {
    const auto c = static_cast<char32_t>(utf8::next(at, record.end()));
    if (!is_record_character(c)) return false;
    ideograph = ideograph || (c >= 0x4E00 && c <= 0x9FFF);
  }
  return ideograph;
}

// The offset of the first record of `in` that is UTF-8 (is_utf8_record), or npos.
std::size_t first_utf8_record(std::istream& in) {
  std::size_t offset = 0, found = std::string::npos;
  read_through(in, [&](const std::string& pending, bool end) {
    std::size_t start = 0;
    record_ends ends(pending);
    while (start < pending.size()) {
      std::size_t stop = ends.after(start);
      if (stop == std::string::npos) {
        if (pending.size() - start < longest_record_piece && !end) break;
        stop = pending.size();
        if (!end) {
          while (stop > start + 1 && static_cast<unsigned char>(pending[stop - 1]) >= 0x80) --stop;
        }
      }
      if (is_utf8_record(std::string_view(pending).substr(start, stop - start))) {
        found = offset + start;
        return std::string::npos;
      }
      start = stop;
    }
    offset += start;
    return start;
  });
  return found;
}

}  // namespace

whole_file_encoding check_whole_file(std::istream& in) {
  whole_file_encoding result;
  std::size_t offset = 0;
  result.utf8 = read_through(in, [&](const std::string& pending, bool end) {
    const auto bad = utf8::find_invalid(pending.begin(), pending.end());
    const auto done = static_cast<std::size_t>(bad - pending.begin());
    if (bad != pending.end() && (end || pending.size() - done > longest_cut)) {
      result.bad_utf8_at = offset + done;
      return std::string::npos;
    }
    offset += done;
    return done;
  });
  if (read_failed(in, result) || result.utf8) return result;
  // Only a file that is not UTF-8 is read a second time, as GB18030.
  encoding_converter gb18030("UTF-8", "GB18030");
  if (!gb18030.known()) return result;
  in.clear();
  in.seekg(0);
  std::string converted;
  result.gb18030 = read_through(in, [&](const std::string& pending, bool end) {
    std::size_t bad_at = 0;
    if (gb18030.convert(pending, converted, bad_at)) return pending.size();
    if (end || pending.size() - bad_at > longest_cut) return std::string::npos;
    return bad_at;
  });
  if (read_failed(in, result) || !result.gb18030) return result;
  in.clear();
  in.seekg(0);
  result.utf8_record_at = first_utf8_record(in);
  if (read_failed(in, result)) return result;
  result.mixed = result.utf8_record_at != std::string::npos;
  if (!result.mixed) result.utf8_record_at = 0;
  return result;
}

}  // namespace zzh
