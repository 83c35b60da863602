// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Reading MARCXML: the document is read whole through libxml2 (which YAZ brings for its own
// MARCXML), and each record from its tree (text as XML defines it: CDATA, entities the document
// defines, never an external one).
#pragma once

#include <istream>
#include <memory>
#include <string>
#include <string_view>

#include "records/formats/marc_reader.h"
#include "records/formats/marc_record.h"

namespace zzh {

class marcxml_reader final : public marc_reader {
 public:
  /// Reads the document from `input` whole. `encoding` ("utf-8", "gbk", "gb18030") is used only
  /// when the document does not declare its own. `read_ahead`: the bytes already taken from
  /// `input` (to detect its format).
  marcxml_reader(std::istream& input, const std::string& encoding, std::string read_ahead = {});
  /// The same over bytes in memory, which must outlive the reader.
  marcxml_reader(std::string_view input, const std::string& encoding);
  ~marcxml_reader() override;
  marcxml_reader(const marcxml_reader&) = delete;
  marcxml_reader& operator=(const marcxml_reader&) = delete;

  bool next(marc_record& record) override;
  /// The document's bytes, as read: what the editor changes in place.
  std::string_view document() const;

 private:
  void open(const std::string& encoding);
  struct impl;
  std::unique_ptr<impl> m_impl;
};

}  // namespace zzh
