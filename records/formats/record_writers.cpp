// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "records/formats/record_writers.h"

#include "records/formats/iso2709_editor.h"

namespace zzh {

// Puts a run's output into its sink in one of three ways. For ISO 2709, prepare builds the edited
// bytes without touching the writer's state, and write then sends gap and record in order. For
// MARCXML, nothing reaches the sink until finish sends the editor's whole result. The conversion
// sends one record at a time through a buffer it reuses.
void iso2709_edit_writer::prepare(const marc_record& record, const std::vector<marc_edit>& edits,
                                  prepared_record& out) const {
  out.bytes = edit_iso2709(record, edits, out.error);
}

record_writer::written iso2709_edit_writer::write(marc_record& record, const std::vector<marc_edit>& edits,
                                                  const prepared_record& prepared, std::string& error) {
  m_out.write(record.gap);
  if (!edits.empty() && !prepared.bytes.empty()) {
    m_out.write(prepared.bytes);
    return written::as_asked;
  }
  // Also reached by a numbered record whose prepared bytes are empty; it then goes out as read,
  // and the result is unchanged with prepare's error.
  m_out.write(record.raw);
  error = prepared.error;
  return edits.empty() ? written::as_asked : written::unchanged;
}

void iso2709_edit_writer::finish() { m_out.write(m_reader.trailer()); }

record_writer::written marcxml_edit_writer::write(marc_record& record, const std::vector<marc_edit>& edits,
                                                  const prepared_record&, std::string& error) {
  // Without edits the editor is not called, and error keeps what it held.
  return edits.empty() || m_editor.edit(record, edits, error) ? written::as_asked : written::unchanged;
}

void marcxml_edit_writer::finish() { m_out.write(m_editor.result()); }

std::optional<std::string> yaz_conversion_writer::left_out(const marc_record& record) const {
  if (!record.damaged && record.conversion_loss.empty()) return std::nullopt;
  return record.damaged ? record.damage : record.conversion_loss;
}

record_writer::written yaz_conversion_writer::write(marc_record& record, const std::vector<marc_edit>& edits,
                                                    const prepared_record&, std::string& error) {
  apply_edits(record, edits);
  m_bytes.clear();
  // The record is built in m_bytes first, so one that fails partway leaves nothing of itself in
  // the output.
  if (!m_writer.write(record, m_bytes, error)) return written::left_out;
  m_out.write(m_bytes);
  return written::as_asked;
}

void yaz_conversion_writer::finish() {
  m_bytes.clear();
  m_writer.finish(m_bytes);
  m_out.write(m_bytes);
}

}  // namespace zzh
