// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Numbering a file of bibliographic records: for each record the first name of a list of
// field/subfield pairs that holds one (with its pinyin as a reading hint), the number through the
// core session, and the number put into the target subfield; or, in checking, the records whose
// existing number differs from the table's. Every record read is written, in order; a record that
// is damaged, has no usable name or gets no number is copied unchanged and reported.
#pragma once

#include <cstddef>
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/batch_report.h"
#include "records/commands/report_item.h"
#include "engine/reading_hints.h"
#include "engine/session.h"
#include "records/formats/marc_record.h"

namespace zzh {

/// What one run does. The defaults are those of CNMARC; marc21() gives MARC21's.
struct marc_options {
  /// Where the name is looked for, in order: person, body, statement of responsibility.
  std::vector<subfield_ref> names{{"701", "a"}, {"711", "a"}, {"200", "f"}};
  /// Where the number goes (the holdings' 书次号).
  subfield_ref into{"905", "e"};
  /// Where the name's pinyin is: this subfield of the name's own field when that is a name heading
  /// (7XX; pinyin_tag empty), else of the first field with pinyin_tag that holds it (the name's own
  /// when it has that tag). An empty code: no pinyin.
  std::string pinyin_tag;
  std::string pinyin_code = "9";
  bool overwrite = false;
  /// The input's format (nullopt: detected) and the output's (nullopt: the input's).
  std::optional<marc_format> from;
  std::optional<marc_format> to;
  /// The records' character set and the output's (empty: the input's).
  std::string encoding = "utf-8";
  std::string to_encoding;
  /// Threads that number names (0: one per processor). The output is the same for every count.
  std::size_t jobs = 0;

  /// 100a,110a,245c into 090b, no pinyin subfield.
  static marc_options marc21();
};

/// A subfield that holds a statement of responsibility (CNMARC 200 $f and $g, MARC21 245 $c): its
/// first author's heading is numbered (heading_of_statement), not the whole text.
bool is_statement_of_responsibility(const subfield_ref& ref);

/// The counts of a run; every record read is in exactly one of the last five.
struct marc_counts {
  long read = 0;
  long numbered = 0;
  long kept = 0;  // the target already held a number (no --overwrite)
  long without_name = 0;
  long without_number = 0;
  long damaged = 0;
  long defaulted = 0;       // numbered with a polyphonic surname's first reading, no hint chose one
  long hint_unmatched = 0;  // a hint named none of the surname's readings
};

/// One record of a check whose existing number differs from the computed one.
struct marc_difference {
  std::size_t position = 0;
  std::string control_number;  // 001
  std::string name;
  std::string existing;
  std::string computed;  // empty: the name gets no number
  bool defaulted = false;
};

struct marc_run {
  marc_counts counts;
  std::vector<marc_difference> differences;  // check only
  long checked = 0;                          // check only: records with a name and an existing number
  /// The input could not be read on (YAZ cannot read a record, the XML is not well-formed, a
  /// character set is unknown): error says where; nothing should be written.
  bool failed = false;
  std::string error;
  /// A conversion left out records it could not carry over whole (counted as damaged): the output
  /// is not the whole input, and the command says so by its exit status.
  bool incomplete = false;
};

/// Called with the bytes done and the total as the run goes on.
using marc_progress = std::function<void(std::size_t, std::size_t)>;

/// The name the numbering takes from `record` (the first of options.names whose prepared form keeps a
/// Chinese character; of a statement of responsibility, its first author's heading), or "" when none
/// has one.
std::string marc_name(const marc_record& record, const marc_options& options);

/// The first value of the target subfield options.into that is not blank, or "" when none is.
std::string marc_number(const marc_record& record, const marc_options& options);

/// Numbers the records of `input` and appends the output file's bytes to `out`. Each record that
/// is copied unchanged, or whose hint named no reading, is an item on `report` ("record 3 at byte
/// 512 (001 X)", what became of it); names go through names, which says why one has no number and which
/// polyphonic surnames took their first reading.
marc_run number_marc(std::string_view input, const marc_options& options, session& numbering,
                     const reading_hints* hints, std::string& out, const report_sink& report, batch_report& names,
                     const marc_progress& progress = {});

/// The same, reading the records from `input` as a stream (`input_size` bytes, for the progress; a
/// pipe will do) and writing the output file's bytes to `output` as the run goes on: the run holds
/// a window of records at a time, not the file (MARCXML is read whole). When the run fails, what
/// was written is to be thrown away.
marc_run number_marc(std::istream& input, std::size_t input_size, const marc_options& options,
                     session& numbering, const reading_hints* hints, std::ostream& output,
                     const report_sink& report, batch_report& names, const marc_progress& progress = {});

/// Checks the records of `input`: every record with a name whose target subfield holds a number
/// different from the computed one is listed in differences; nothing is written.
marc_run check_marc(std::string_view input, const marc_options& options, session& numbering,
                    const reading_hints* hints, const report_sink& report, batch_report& names,
                    const marc_progress& progress = {});

marc_run check_marc(std::istream& input, std::size_t input_size, const marc_options& options,
                    session& numbering, const reading_hints* hints, const report_sink& report, batch_report& names,
                    const marc_progress& progress = {});

/// "6 records read, 4 numbered, 1 kept, 1 without name, 0 without number, 0 damaged", then
/// ", 1 defaulted reading" and ", 1 hint naming no reading" when there were such.
std::string marc_summary(const marc_counts& counts);

/// The summary of a check: "4 records read, 3 checked, 1 differing, 1 without name, 0 damaged".
std::string check_summary(const marc_run& run);

}  // namespace zzh
