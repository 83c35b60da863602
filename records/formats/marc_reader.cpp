// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "records/formats/marc_reader.h"

#include <cctype>

#include "records/formats/iso2709_reader.h"
#include "records/formats/marcxml_reader.h"
#include "util/text_utils.h"

namespace zzh {

// Chooses between the ISO 2709 and MARCXML readers, reduces encoding names to the spellings used
// here and resets a record between reads. Detection works on a view and consumes nothing, so bytes
// already taken from a stream have to be handed to open_marc_reader as read_ahead.
marc_format detect_marc_format(std::string_view input) {
  if (input.starts_with(utf8_byte_order_mark)) input.remove_prefix(utf8_byte_order_mark.size());
  for (const char c : input) {
    if (c == '<') return marc_format::marcxml;
    if (!std::isspace(static_cast<unsigned char>(c))) break;
  }
  // Empty or all-blank input also ends here.
  return marc_format::iso2709;
}

std::string marc_encoding_name(std::string_view name) {
  // Case, '-' and '_' are dropped before comparing, so "GB-18030" and "gb_18030" both become
  // "gb18030".
  std::string folded;
  for (const char c : name)
    if (c != '-' && c != '_') folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (folded == "utf8") return "utf-8";
  if (folded == "gbk" || folded == "cp936") return "gbk";
  if (folded == "gb18030") return "gb18030";
  return {};
}

void marc_reader::clear_place(marc_record& record) {
  // The leader and fields stay, so that a reader can reuse their storage and must overwrite them
  // itself. The damage state has to go: mark_damaged keeps an existing remark, and an old one
  // would stick to the next record.
  record.position = record.offset = 0;
  record.line = 0;
  record.raw.clear();
  record.gap.clear();
  record.damaged = false;
  record.damage.clear();
  record.conversion_loss.clear();
  record.regular = false;
}

std::unique_ptr<marc_reader> open_marc_reader(std::istream& input, marc_format format,
                                              const std::string& encoding, std::string read_ahead) {
  if (format == marc_format::marcxml)
    return std::make_unique<marcxml_reader>(input, encoding, std::move(read_ahead));
  return std::make_unique<iso2709_reader>(input, encoding, std::move(read_ahead));
}

std::unique_ptr<marc_reader> open_marc_reader(std::string_view input, marc_format format,
                                              const std::string& encoding) {
  if (format == marc_format::marcxml) return std::make_unique<marcxml_reader>(input, encoding);
  return std::make_unique<iso2709_reader>(input, encoding);
}

}  // namespace zzh
