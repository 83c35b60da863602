// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Loading the two reference tables from files or from bytes, the same way for every front end: the
// container (wincon.dll) read and decoded in memory, the pronunciation dictionary (chinaword.txt)
// and the usual readings of polyphonic surnames (usual_readings.txt), with the start-up messages in
// the window's order and the check of an installed table's manifest. The loaded tables are
// immutable and shared: any number of sessions, on any threads, may number names over one load.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/reference_table.h"
#include "engine/reading_hints.h"

namespace zzh {

/// One message of start-up, handed to the front end in the order the user must see it. A front end
/// with message boxes shows each modally before the next step runs; a batch prints it.
struct startup_message {
  enum class kind {
    /// The container is missing: stop icon; the program ends after it. title is
    /// texts::missing_component_suffix (the front end puts its executable's file name before it).
    missing_container,
    /// A warning box: title "警告", exclamation icon (the decoder's own warnings and
    /// texts::numbers_may_be_wrong).
    warning,
    /// A table has no rows after loading: empty title, information icon; shown once.
    empty_table,
  };
  kind what = kind::warning;
  std::u16string title;
  std::u16string text;
};
using startup_sink = std::function<void(const startup_message&)>;

/// The files start-up reads.
struct data_files {
  std::filesystem::path container;   // "wincon.dll"
  std::filesystem::path dictionary;  // "chinaword.txt"
  /// "usual_readings.txt": optional; without it a polyphonic surname defaults to its first reading.
  std::filesystem::path usual_readings;
  /// dir/"wincon.dll", dir/"chinaword.txt" and dir/"usual_readings.txt".
  static data_files in(const std::filesystem::path& dir);
  /// Each file from the first of folders that holds it (see data/data_location.h); a file that no
  /// folder holds is named in the first folder, where start-up then reports it missing.
  static data_files found_in(const std::vector<std::filesystem::path>& folders);
};

/// Where one loaded table came from.
struct table_origin {
  std::filesystem::path path;  // empty when loaded from bytes
  std::u16string label;        // the file's name, or the name a caller gave to bytes
  std::uintmax_t size = 0;     // bytes read
  bool present = false;        // the file existed (or bytes were given)
};

/// Where the tables in use came from, so that every front end can say which table it numbers with.
struct table_source {
  table_origin container;
  table_origin dictionary;
  table_origin usual_readings;
  /// The decoded author number table is exactly the shipped open table. Loading only compares its
  /// size; the digest of a table of the shipped size is taken on the first call, from any thread, and
  /// kept (so a run that never asks never computes it).
  bool shipped_table() const;

 private:
  friend struct table_loader;
  struct shipped_check;
  std::shared_ptr<shipped_check> m_shipped_check;  // null: no decoded table of the shipped size
};

/// The loaded tables: rows and indexes, immutable once loaded, shared by every session.
class loaded_tables {
 public:
  loaded_tables();
  ~loaded_tables();
  loaded_tables(const loaded_tables&) = delete;
  loaded_tables& operator=(const loaded_tables&) = delete;

  const table_source& source() const { return m_source; }
  /// Rows of the pronunciation dictionary and of the author number table.
  long dictionary_rows() const;
  long author_rows() const;
  /// The pronunciation dictionary (never filtered) and the author number table's rows, for sessions.
  const reference_table& dictionary() const { return m_dictionary; }
  const reference_table& author_table() const { return m_author_table; }
  /// The usual readings of polyphonic surnames, which a chooser preselects and a batch takes without
  /// a hint: empty when the file is missing or faulty.
  const reading_hints& usual_readings() const { return m_usual_readings; }
  /// Why the usual readings file was not used ("usual_readings.txt:3: expected surname=reading, got
  /// ..."), or empty.
  const std::string& usual_readings_problem() const { return m_usual_readings_problem; }

 private:
  friend struct table_loader;
  table_source m_source;
  reading_hints m_usual_readings;
  std::string m_usual_readings_problem;
  reference_table m_dictionary{pronunciation_dictionary_definition()};
  reference_table m_author_table{author_table_definition()};
};

/// What loading gave. tables is null only when the container is missing (nothing else ran).
struct load_result {
  std::shared_ptr<const loaded_tables> tables;
  bool container_missing = false;
  bool decode_failed = false;  // the decoder failed; the author number table is what it left
  bool empty_table = false;    // a table has no rows
  /// The container's manifest (table install writes one beside it) disagrees with what was loaded,
  /// or cannot be read: the message said so, with this text. Empty when it agrees or there is none.
  std::u16string manifest_problem;
  /// The tables can number names: the container was there and both tables have rows.
  bool usable() const { return tables && !container_missing && !empty_table; }
  /// The same for tables that are to replace others in use (a service's reload): also the
  /// manifest agrees, so that a table changed since it was installed never replaces a good one.
  bool usable_on_reload() const { return usable() && manifest_problem.empty(); }
};

/// Start-up from files, in the window's order: the container must exist (else missing_container and
/// nothing else runs); it is read and decoded in memory, with the decoder's warnings and, on failure
/// (also when it cannot be read), texts::numbers_may_be_wrong; the dictionary and the decoded table
/// are loaded (a missing or faulty file leaves its table empty); empty_table once when a table has
/// no rows; then, when the container has a manifest beside it (data/table_manifest.h) that disagrees
/// with it, a warning (manifest_problem). A container cut short counts as a decoding failure: one
/// whose payload is not as long as it says (data/scrambled_file.h), whose decoded text stops inside a
/// row, or that is shorter than its manifest says. Messages reach sink in that order (nullptr: none). No
/// file is written anywhere.
load_result load_tables(const data_files& files, const startup_sink& sink);

/// The same start-up from bytes in memory (the container's bytes and the dictionary's UTF-8 bytes),
/// with no file at all: for the browser page and for tests; load_tables is this once the files are
/// read. `label` names the container for table_source (e.g. the file name the user opened).
/// `usual_readings` holds the usual readings file's bytes (empty: none).
load_result load_tables_from_bytes(std::string_view container, std::string_view dictionary,
                                   const startup_sink& sink, std::u16string label = u"",
                                   std::string_view usual_readings = {});

}  // namespace zzh
