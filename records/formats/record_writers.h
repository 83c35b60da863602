// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The three ways of writing a numbering run's output (record_writer.h): in the input's own format
// and character set every byte is kept but the number's (the ISO 2709 editor, the MARCXML editor);
// in another, each record is written anew through YAZ.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "records/formats/iso2709_reader.h"
#include "records/formats/marcxml_editor.h"
#include "records/formats/record_writer.h"
#include "records/formats/yaz_writer.h"

namespace zzh {

/// ISO 2709 records copied byte for byte with the gaps between them, each numbered record edited
/// at its directory's level (edit_iso2709, on the workers); then the reader's trailer.
class iso2709_edit_writer final : public record_writer {
 public:
  /// `reader` must outlive the writer: its trailer ends the file.
  iso2709_edit_writer(const iso2709_reader& reader, byte_sink out) : m_reader(reader), m_out(out) {}
  void prepare(const marc_record& record, const std::vector<marc_edit>& edits,
               prepared_record& out) const override;
  written write(marc_record& record, const std::vector<marc_edit>& edits, const prepared_record& prepared,
                std::string& error) override;
  void finish() override;

 private:
  const iso2709_reader& m_reader;
  byte_sink m_out;
};

/// The MARCXML document the reader read, with the edits of every record made in its text at the end.
class marcxml_edit_writer final : public record_writer {
 public:
  /// `document` (the reader's) must outlive the writer.
  marcxml_edit_writer(std::string_view document, byte_sink out) : m_editor(document), m_out(out) {}
  written write(marc_record& record, const std::vector<marc_edit>& edits, const prepared_record& prepared,
                std::string& error) override;
  void finish() override;

 private:
  marc_xml_editor m_editor;
  byte_sink m_out;
};

/// Every record written anew through YAZ in `format` and `encoding`; a damaged record, one that the
/// other format or character set cannot hold, and one that YAZ cannot write are left out.
class yaz_conversion_writer final : public record_writer {
 public:
  yaz_conversion_writer(marc_format format, const std::string& encoding, byte_sink out)
      : m_writer(format, encoding), m_out(out) {}
  /// False when the character set cannot be converted to.
  bool ok() const { return m_writer.ok(); }
  std::optional<std::string> left_out(const marc_record& record) const override;
  written write(marc_record& record, const std::vector<marc_edit>& edits, const prepared_record& prepared,
                std::string& error) override;
  void finish() override;

 private:
  marc_yaz_writer m_writer;
  byte_sink m_out;
  std::string m_bytes;  // a record written anew, kept for the next one's storage
};

}  // namespace zzh
