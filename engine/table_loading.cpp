// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "engine/table_loading.h"

#include <mutex>
#include <optional>
#include <system_error>

#include "data/data_location.h"
#include "data/decode_container.h"
#include "data/file_io.h"
#include "data/table_manifest.h"
#include "engine/shipped_table.h"
#include "engine/texts.h"
#include "util/sha256.h"
#include "util/text_utils.h"

namespace zzh {

namespace {

void say(const startup_sink& sink, startup_message::kind what, std::u16string_view title,
         std::u16string_view text) {
  if (sink) sink(startup_message{what, std::u16string(title), std::u16string(text)});
}

// The bytes a read gave, or nullopt when it failed. The view lives as long as the full-expression
// that holds the read, which is as long as a loading step uses it.
std::optional<std::string_view> view_of(const std::optional<std::string>& bytes) {
  return bytes ? std::optional<std::string_view>(*bytes) : std::nullopt;
}

table_origin origin_of(const std::filesystem::path& file) {
  table_origin origin;
  origin.path = file;
  origin.label = u16_of_path(file.filename());
  std::error_code ec;
  origin.present = std::filesystem::exists(file, ec);
  if (origin.present) {
    const auto size = std::filesystem::file_size(file, ec);
    if (!ec) origin.size = size;
  }
  return origin;
}

}  // namespace

data_files data_files::in(const std::filesystem::path& dir) {
  return {dir / path_from_u16(texts::container_file), dir / path_from_u16(texts::dictionary_file),
          dir / path_from_u16(texts::usual_readings_file)};
}

data_files data_files::found_in(const std::vector<std::filesystem::path>& folders) {
  const auto find_file = [&folders](std::u16string_view name) {
    const auto file_name = path_from_u16(name);
    auto path = find_data_file(folders, file_name);
    if (path.empty()) path = folders.empty() ? file_name : folders.front() / file_name;
    return path;
  };
  return {find_file(texts::container_file), find_file(texts::dictionary_file),
          find_file(texts::usual_readings_file)};
}

// A decoded table of the shipped size, kept until its digest is taken.
struct table_source::shipped_check {
  std::once_flag once;
  std::u16string plain;
  bool shipped = false;
};

bool table_source::shipped_table() const {
  if (!m_shipped_check) return false;
  shipped_check& check = *m_shipped_check;
  std::call_once(check.once, [&check] {
    // The shipped table is recognised by the digest of its UTF-8.
    check.shipped = sha256_hex(u16_to_utf8(check.plain)) == shipped_table_sha256;
    std::u16string().swap(check.plain);
  });
  return check.shipped;
}

loaded_tables::loaded_tables() = default;
loaded_tables::~loaded_tables() = default;
long loaded_tables::dictionary_rows() const { return m_dictionary.total_rows(); }
long loaded_tables::author_rows() const { return m_author_table.total_rows(); }

struct table_loader {
  static load_result finish(std::shared_ptr<loaded_tables> tables, bool decode_failed,
                            const startup_sink& sink) {
    load_result result;
    result.decode_failed = decode_failed;
    if (tables->m_dictionary.row_count() < 1 || tables->m_author_table.row_count() < 1) {
      result.empty_table = true;
      say(sink, startup_message::kind::empty_table, u"", texts::tables_damaged);
    }
    result.tables = std::move(tables);
    return result;
  }

  // The decoding step: the container's bytes (nullopt: it could not be read, which counts as damaged)
  // give the plain author number table, or the decoder's warning and texts::numbers_may_be_wrong.
  static std::optional<std::u16string> decoded(std::optional<std::string_view> container,
                                               const startup_sink& sink) {
    auto plain = container ? open_container(*container) : std::nullopt;
    // A table's every row ends with a line end: text that stops inside a row is a container cut
    // short (an even byte count and the marker still there), whose last row and all after it
    // are lost.
    if (plain && !plain->empty() && plain->back() != u'\n') plain.reset();
    if (!plain) {
      say(sink, startup_message::kind::warning, texts::warning_title, texts::container_damaged);
      say(sink, startup_message::kind::warning, texts::warning_title, texts::numbers_may_be_wrong);
    }
    return plain;
  }

  // The loading step: the dictionary's UTF-8 (nullopt: it could not be read, which leaves its table
  // empty) and the decoded table, then the empty-table check.
  static load_result loaded(std::shared_ptr<loaded_tables> tables, std::optional<std::u16string> plain,
                            std::optional<std::string_view> dictionary, const startup_sink& sink) {
    if (dictionary) tables->m_dictionary.load_utf8(*dictionary);
    if (plain) {
      tables->m_author_table.load_text(*plain);
      if (utf8_size(*plain) == shipped_table_size) {
        auto check = std::make_shared<table_source::shipped_check>();
        check->plain = std::move(*plain);
        tables->m_source.m_shipped_check = std::move(check);
      }
    }
    return finish(std::move(tables), !plain, sink);
  }

  // The usual readings: a faulty file is not used at all, and the reason kept for the front ends.
  static void load_usual(loaded_tables& tables, std::string_view bytes, const std::string& label) {
    std::string problem;
    if (!tables.m_usual_readings.add_text(bytes, label, problem)) {
      tables.m_usual_readings = reading_hints();
      tables.m_usual_readings_problem = std::move(problem);
    }
  }

  static load_result from_files(const data_files& files, const startup_sink& sink) {
    std::error_code ec;
    if (!std::filesystem::exists(files.container, ec)) {
      say(sink, startup_message::kind::missing_container, texts::missing_component_suffix,
          texts::missing_container);
      load_result result;
      result.container_missing = true;
      return result;
    }
    auto tables = std::make_shared<loaded_tables>();
    tables->m_source.container = origin_of(files.container);
    tables->m_source.dictionary = origin_of(files.dictionary);
    if (!files.usual_readings.empty()) {
      tables->m_source.usual_readings = origin_of(files.usual_readings);
      if (tables->m_source.usual_readings.present) {
        const auto bytes = read_file_bytes(files.usual_readings);
        if (bytes)
          load_usual(*tables, *bytes, utf8_of_path(files.usual_readings));
        else
          tables->m_usual_readings_problem =
              texts::usual_readings_unreadable(utf8_of_path(files.usual_readings));
      }
    }
    // Each file is read whole and decoded in memory, the dictionary after the decoding as the window
    // does it: nothing is written anywhere.
    const auto container = read_file_bytes(files.container);
    // An installed container shorter than its manifest says is one cut short (a copy that stopped),
    // also one built before containers carried their length: refused as a damaged one.
    const bool cut_short = container && container->size() < installed_size(files.container);
    auto plain = decoded(cut_short ? std::nullopt : view_of(container), sink);
    load_result result =
        loaded(std::move(tables), std::move(plain), view_of(read_file_bytes(files.dictionary)), sink);
    if (container && result.tables) check_manifest(files.container, *container, result, sink);
    return result;
  }

  // The size the container's manifest gives, or 0 when it has none that can be read.
  static std::uintmax_t installed_size(const std::filesystem::path& container_file) {
    const auto manifest_file = manifest_path(container_file);
    std::error_code ec;
    if (!std::filesystem::exists(manifest_file, ec)) return 0;
    const auto text = read_file_bytes(manifest_file);
    const auto manifest = text ? parse_manifest(*text) : std::nullopt;
    return manifest ? manifest->size : 0;
  }

  // An installed table is loaded as it was installed: its manifest, when it has one, gives its
  // size, digest and rows. A table that differs is used with a warning at start; a reload refuses it
  // (load_result::usable_on_reload).
  static void check_manifest(const std::filesystem::path& container_file, std::string_view container,
                             load_result& result, const startup_sink& sink) {
    const auto manifest_file = manifest_path(container_file);
    std::error_code ec;
    if (!std::filesystem::exists(manifest_file, ec)) return;
    const auto text = read_file_bytes(manifest_file);
    const auto manifest = text ? parse_manifest(*text) : std::nullopt;
    std::string problem;
    if (!manifest) {
      problem = texts::manifest_unreadable;
    } else {
      const table_manifest found{container.size(), sha256_hex(container), result.tables->author_rows()};
      const std::string differences = manifest_differences(*manifest, found);
      if (!differences.empty())
        problem = texts::manifest_disagrees(utf8_of_path(container_file.filename()), differences);
    }
    if (problem.empty()) return;
    result.manifest_problem = texts::table_changed(utf8_of_path(manifest_file), problem);
    say(sink, startup_message::kind::warning, texts::warning_title, result.manifest_problem);
  }

  static load_result from_bytes(std::string_view container, std::string_view dictionary,
                                const startup_sink& sink, std::u16string label, std::string_view usual) {
    auto tables = std::make_shared<loaded_tables>();
    auto& source = tables->m_source;
    if (!usual.empty()) {
      source.usual_readings.label = std::u16string(texts::usual_readings_file);
      source.usual_readings.size = usual.size();
      source.usual_readings.present = true;
      load_usual(*tables, usual, u16_to_utf8(source.usual_readings.label));
    }
    source.container.label = std::move(label);
    source.container.size = container.size();
    source.container.present = true;
    source.dictionary.label = std::u16string(texts::dictionary_file);
    source.dictionary.size = dictionary.size();
    source.dictionary.present = true;
    auto plain = decoded(container, sink);
    return loaded(std::move(tables), std::move(plain), dictionary, sink);
  }
};

load_result load_tables(const data_files& files, const startup_sink& sink) {
  return table_loader::from_files(files, sink);
}

load_result load_tables_from_bytes(std::string_view container, std::string_view dictionary,
                                   const startup_sink& sink, std::u16string label, std::string_view usual) {
  return table_loader::from_bytes(container, dictionary, sink, std::move(label), usual);
}

}  // namespace zzh
