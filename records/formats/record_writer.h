// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The output of a numbering run, written one of three ways behind one interface (record_writers.h):
// ISO 2709 records edited in place, a MARCXML document edited in place, or every record written
// anew through YAZ in another format or character set.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "records/formats/marc_record.h"

namespace zzh {

/// Where a writer's bytes go: a stream, or bytes in memory.
class byte_sink {
 public:
  explicit byte_sink(std::ostream& stream) : m_stream(&stream) {}
  explicit byte_sink(std::string& memory) : m_memory(&memory) {}
  void write(std::string_view bytes) const {
    if (m_stream)
      m_stream->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    else
      m_memory->append(bytes);
  }

 private:
  std::ostream* m_stream = nullptr;
  std::string* m_memory = nullptr;
};

/// What a writer made ready of a numbered record on a worker thread, so that writing it in order
/// costs little: the ISO 2709 editor's edited bytes ("" when the record could not be edited, error
/// saying why).
struct prepared_record {
  std::string bytes;
  std::string error;
  void clear() {
    bytes.clear();
    error.clear();
  }
};

/// Writes the records of a run in order, each with the edits that number it (none: as it was
/// read), then what ends the file.
class record_writer {
 public:
  /// What became of a record: written as asked (with its edits, when it has any), written as it was
  /// read (the edits could not be made), or left out of the output.
  enum class written { as_asked, unchanged, left_out };

  virtual ~record_writer() = default;
  /// Why record is left out before it is numbered, nullopt when it is written: a conversion takes
  /// a record whole or not at all.
  virtual std::optional<std::string> left_out(const marc_record&) const { return std::nullopt; }
  /// On a worker thread, for a numbered record: what needs no order. Called on several threads at
  /// once.
  virtual void prepare(const marc_record&, const std::vector<marc_edit>&, prepared_record&) const {}
  /// Writes record with edits; error says why when it is not written as asked.
  virtual written write(marc_record& record, const std::vector<marc_edit>& edits,
                        const prepared_record& prepared, std::string& error) = 0;
  /// Writes what follows the last record.
  virtual void finish() = 0;
};

}  // namespace zzh
