// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "engine/session.h"

#include <optional>
#include <system_error>

#include "data/data_location.h"
#include "data/file_io.h"
#include "data/guf_decode_file.h"
#include "engine/guf_get_zzh.h"
#include "engine/shipped_table.h"
#include "util/sha256.h"
#include "util/text_utils.h"

namespace zzh {

namespace {

void say(const startup_sink& sink, startup_message::kind what, std::u16string_view title,
         std::u16string_view text) {
  if (sink) sink(startup_message{what, std::u16string(title), std::u16string(text)});
}

// The decoded author number table is the shipped one when its UTF-8 has the shipped size and digest.
bool is_shipped_table(std::string_view as_utf8) {
  return as_utf8.size() == shipped_table_size && sha256_hex(as_utf8) == shipped_table_sha256;
}

// The bytes a read gave, or nullopt when it failed. The view lives as long as the full-expression
// that holds the read, which is as long as a loading step uses it.
std::optional<std::string_view> view_of(const std::optional<std::string>& as_bytes) {
  return as_bytes ? std::optional<std::string_view>(*as_bytes) : std::nullopt;
}

table_origin origin_of(const std::filesystem::path& file) {
  table_origin lo;
  lo.path = file;
  lo.label = u16_of_path(file.filename());
  std::error_code ec;
  lo.present = std::filesystem::exists(file, ec);
  if (lo.present) {
    const auto li_size = std::filesystem::file_size(file, ec);
    if (!ec) lo.size = li_size;
  }
  return lo;
}

}  // namespace

data_files data_files::in(const std::filesystem::path& dir) {
  return {dir / path_from_u16(texts::container_file), dir / path_from_u16(texts::dictionary_file)};
}

data_files data_files::found_in(const std::vector<std::filesystem::path>& folders) {
  const auto lo_find = [&folders](std::u16string_view as_name) {
    const auto lname = path_from_u16(as_name);
    auto lpath = find_data_file(folders, lname);
    if (lpath.empty()) lpath = folders.empty() ? lname : folders.front() / lname;
    return lpath;
  };
  return {lo_find(texts::container_file), lo_find(texts::dictionary_file)};
}

loaded_tables::loaded_tables() = default;
loaded_tables::~loaded_tables() = default;
long loaded_tables::dictionary_rows() const { return m_pyk.total_rows(); }
long loaded_tables::author_rows() const { return m_zzhmk.total_rows(); }

struct table_loader {
  static load_result finish(std::shared_ptr<loaded_tables> lo_tables, bool lb_decode_failed,
                            const startup_sink& sink) {
    load_result lo_result;
    lo_result.decode_failed = lb_decode_failed;
    if (lo_tables->m_pyk.rowcount() < 1 || lo_tables->m_zzhmk.rowcount() < 1) {
      lo_result.empty_table = true;
      say(sink, startup_message::kind::empty_table, u"", texts::tables_damaged);
    }
    lo_result.tables = std::move(lo_tables);
    return lo_result;
  }

  // The decoding step: the container's bytes (nullopt: it could not be read, which counts as damaged)
  // give the plain author number table, or the decoder's warning and texts::numbers_may_be_wrong.
  static std::optional<std::u16string> decoded(std::optional<std::string_view> as_container,
                                               const startup_sink& sink) {
    auto lo_plain = as_container ? open_container(*as_container) : std::nullopt;
    if (!lo_plain) {
      say(sink, startup_message::kind::warning, decode_warning_title, decode_damaged_text);
      say(sink, startup_message::kind::warning, texts::warning_title, texts::numbers_may_be_wrong);
    }
    return lo_plain;
  }

  // The loading step: the dictionary's UTF-8 (nullopt: it could not be read, which leaves its table
  // empty) and the decoded table, then the empty-table check.
  static load_result loaded(std::shared_ptr<loaded_tables> lo_tables, const std::optional<std::u16string>& as_plain,
                            std::optional<std::string_view> as_dictionary, const startup_sink& sink) {
    if (as_dictionary) lo_tables->m_pyk.import_text(utf8_to_u16(*as_dictionary));
    if (as_plain) {
      lo_tables->m_zzhmk.import_text(*as_plain);
      lo_tables->m_source.shipped_table = is_shipped_table(u16_to_utf8(*as_plain));
    }
    return finish(std::move(lo_tables), !as_plain, sink);
  }

  static load_result from_files(const data_files& files, const startup_sink& sink) {
    std::error_code ec;
    if (!std::filesystem::exists(files.container, ec)) {
      say(sink, startup_message::kind::missing_container, texts::missing_component_suffix,
          texts::missing_container);
      load_result lo_result;
      lo_result.container_missing = true;
      return lo_result;
    }
    auto lo_tables = std::make_shared<loaded_tables>();
    lo_tables->m_source.container = origin_of(files.container);
    lo_tables->m_source.dictionary = origin_of(files.dictionary);
    // Each file is read whole and decoded in memory, the dictionary after the decoding as the window
    // does it: nothing is written anywhere.
    const auto lo_plain = decoded(view_of(read_file_bytes(files.container)), sink);
    return loaded(std::move(lo_tables), lo_plain, view_of(read_file_bytes(files.dictionary)), sink);
  }

  static load_result from_bytes(std::string_view as_container, std::string_view as_dictionary,
                                const startup_sink& sink, std::u16string as_label) {
    auto lo_tables = std::make_shared<loaded_tables>();
    auto& lo_source = lo_tables->m_source;
    lo_source.container.label = std::move(as_label);
    lo_source.container.size = as_container.size();
    lo_source.container.present = true;
    lo_source.dictionary.label = std::u16string(texts::dictionary_file);
    lo_source.dictionary.size = as_dictionary.size();
    lo_source.dictionary.present = true;
    const auto lo_plain = decoded(as_container, sink);
    return loaded(std::move(lo_tables), lo_plain, as_dictionary, sink);
  }
};

load_result load_tables(const data_files& files, const startup_sink& sink) {
  return table_loader::from_files(files, sink);
}

load_result load_tables_from_bytes(std::string_view as_container, std::string_view as_dictionary,
                                   const startup_sink& sink, std::u16string as_label) {
  return table_loader::from_bytes(as_container, as_dictionary, sink, std::move(as_label));
}

session::session(std::shared_ptr<const loaded_tables> tables)
    : m_tables(std::move(tables)), m_zzhmk(std::make_unique<reference_table>(m_tables->author_table())) {}
session::~session() = default;
session::session(session&&) noexcept = default;
session& session::operator=(session&&) noexcept = default;

number_result session::number(const std::u16string& as_name, const pinyin_chooser& chooser) {
  number_result lo_result;
  const pinyin_chooser lo_asking = [&](const std::u16string& as_readings) {
    lo_result.readings.clear();
    parse_reading_list(as_readings, lo_result.readings, lo_result.surname);
    std::u16string ls_answer = chooser ? chooser(as_readings) : std::u16string();
    lo_result.reading_choice =
        ls_answer.empty() ? number_result::choice::defaulted : number_result::choice::chosen;
    lo_result.reading = ls_answer.empty() && !lo_result.readings.empty() ? lo_result.readings.front() : ls_answer;
    return ls_answer;
  };
  lo_result.prepared = prepare_author_name(as_name, true);
  lo_result.number = guf_get_zzh(as_name, true, lo_result.process, *m_zzhmk, m_tables->dictionary(), lo_asking);
  return lo_result;
}

number_result session::number_in_batch(const std::u16string& as_name, const pinyin_chooser& chooser) {
  // Preparation never lengthens a name, so only long names need the check.
  if (as_name.size() > batch_length_limit) {
    number_result lo_result;
    lo_result.prepared = prepare_author_name(as_name, true);
    if (lo_result.prepared.size() > batch_length_limit) {
      lo_result.over_limit = true;
      return lo_result;
    }
  }
  return number(as_name, chooser);
}

std::u16string texts::chooser_title(std::u16string_view as_surname) {
  return u"为多音字“" + std::u16string(as_surname) + u"”选择读音";
}

std::u16string table_in_use_text(const table_source& as_source) {
  if (as_source.shipped_table) return {};
  const table_origin& lo_table = as_source.container;
  const std::u16string ls_where = lo_table.path.empty() ? lo_table.label : u16_of_path(lo_table.path);
  return u"　　本次使用的著者号码表不是本系统自带的开放表，而是：" + ls_where + u"（" +
         utf8_to_u16(std::to_string(lo_table.size)) + u" 字节）。";
}

std::u16string display_process_text(const std::u16string& as_process) {
  // Line feeds go through the placeholder U+001D first, because the line break that replaces them
  // contains a line feed itself.
  const std::u16string ls_marked = uf_replace_str(as_process, u"\n", u"\u001D");
  return u"\u3000\u3000" + uf_replace_str(ls_marked, u"\u001D", u"\r\n\u3000\u3000");
}

void parse_reading_list(std::u16string_view as_list, std::vector<std::u16string>& readings,
                        std::u16string& surname) {
  readings.clear();
  surname.clear();
  while (!as_list.empty()) {
    const auto li_rs = as_list.find(reading_separator);
    if (li_rs == std::u16string_view::npos || li_rs + 1 == as_list.size()) {
      surname = std::u16string(as_list.substr(0, li_rs));
      return;
    }
    readings.emplace_back(as_list.substr(0, li_rs));
    as_list.remove_prefix(li_rs + 1);
  }
}

}  // namespace zzh
