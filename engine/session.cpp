// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "engine/session.h"

#include <mutex>
#include <optional>
#include <system_error>

#include "data/data_location.h"
#include "data/decode_container.h"
#include "data/file_io.h"
#include "data/table_manifest.h"
#include "engine/number_author_name.h"
#include "engine/shipped_table.h"
#include "engine/statement_heading.h"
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
      say(sink, startup_message::kind::warning, decode_warning_title, decode_damaged_text);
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
          tables->m_usual_readings_problem = utf8_of_path(files.usual_readings) + ": cannot be read";
      }
    }
    // Each file is read whole and decoded in memory, the dictionary after the decoding as the window
    // does it: nothing is written anywhere.
    const auto container = read_file_bytes(files.container);
    auto plain = decoded(view_of(container), sink);
    load_result result =
        loaded(std::move(tables), std::move(plain), view_of(read_file_bytes(files.dictionary)), sink);
    if (container && result.tables) check_manifest(files.container, *container, result, sink);
    return result;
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
      problem = "cannot be read as a manifest";
    } else {
      const table_manifest found{container.size(), sha256_hex(container), result.tables->author_rows()};
      const std::string differences = manifest_differences(*manifest, found);
      if (!differences.empty())
        problem = "disagrees with " + utf8_of_path(container_file.filename()) + " (" + differences + ")";
    }
    if (problem.empty()) return;
    result.manifest_problem = utf8_to_u16(utf8_of_path(manifest_file) + " " + problem +
                                          ": the table was changed since it was installed (zzh table install)");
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

session::session(std::shared_ptr<const loaded_tables> tables)
    : m_tables(std::move(tables)), m_author_table(std::make_unique<reference_table>(m_tables->author_table())) {}
session::~session() = default;
session::session(session&&) noexcept = default;
session& session::operator=(session&&) noexcept = default;

number_result session::number(const std::u16string& name, const question_chooser& chooser) {
  number_result result;
  number_into(name, chooser, result, name_form::name);
  return result;
}

namespace {

// The first process line of a statement: which author it gives and what was dropped around it.
void append_statement_line(std::u16string& process, std::u16string_view statement,
                           const statement_heading& heading) {
  process += u"从责任说明“" + std::u16string(statement) + u"”中取第一著者";
  const auto quoted = [](const std::u16string& text) { return u"“" + text + u"”"; };
  if (!heading.before.empty() && !heading.after.empty())
    process += u"，去除前面的" + quoted(heading.before) + u"和后面的" + quoted(heading.after);
  else if (!heading.before.empty())
    process += u"，去除前面的" + quoted(heading.before);
  else if (!heading.after.empty())
    process += u"，去除后面的" + quoted(heading.after);
  process += u"，结果为：" + quoted(heading.heading) + u"！\n";
}

}  // namespace

void session::number_into(const std::u16string& given, const question_chooser& chooser, number_result& into,
                          name_form form) {
  // Every part is set again, and the texts keep their buffers for the next name.
  into.readings.clear();
  into.surname.clear();
  into.reading.clear();
  into.reading_choice = number_result::choice::none;
  into.usual = false;
  into.over_limit = false;
  const reading_hints& usual = m_tables->usual_readings();
  // The list is parsed here once; the front end's chooser gets the question it asks, with the
  // surname's usual reading preselected, which the engine also takes without an answer.
  const pinyin_chooser asking = [&](const std::u16string& list) {
    reading_question question = parse_reading_list(list).value_or(reading_question{});
    // The whole name that the search splits (into.prepared is set before the engine asks).
    const auto usual_at = usual_reading_index(question, &usual, into.prepared);
    question.usual = usual_at.value_or(0);
    // A whole name of the usual readings (宓子贱 fu2) answers as a hint does, for that name alone: it
    // is no default for its surname, whose other names take the surname's usual reading.
    const bool by_whole_name = usual_at && into.prepared.starts_with(question.surname) &&
                               !whole_name_syllables(into.prepared, &usual).empty();
    std::u16string answer = chooser ? chooser(question) : std::u16string();
    into.reading_choice =
        answer.empty() && !by_whole_name ? number_result::choice::defaulted : number_result::choice::chosen;
    into.usual = answer.empty() && usual_at.has_value() && !by_whole_name;
    into.reading = answer.empty() && question.usual < question.readings.size() ? question.readings[question.usual] : answer;
    into.surname = std::move(question.surname);
    into.readings = std::move(question.readings);
    return answer;
  };
  into.statement = form == name_form::statement;
  into.heading.clear();
  std::optional<statement_heading> heading;
  if (into.statement) {
    heading = heading_of_statement(given);
    into.heading = heading->heading;
  }
  const std::u16string& name = into.statement ? into.heading : given;
  into.prepared = prepare_author_name(name);
  const removed_characters removed = characters_removed(name);
  into.removed_latin = removed.latin;
  into.removed_outside = removed.outside;
  into.number =
      number_author_name(name, into.process, *m_author_table, m_tables->dictionary(), asking, &usual);
  if (heading) {
    std::u16string line;
    append_statement_line(line, given, *heading);
    into.process.insert(0, line);
  }
}

number_result session::number_in_batch(const std::u16string& name, const question_chooser& chooser,
                                       name_form form) {
  number_result result;
  number_in_batch(name, chooser, result, form);
  return result;
}

void session::number_in_batch(const std::u16string& name, const question_chooser& chooser,
                              number_result& into, name_form form) {
  // Preparation never lengthens a name (nor does taking a statement's heading), so only long names
  // need the check.
  if (name.size() > batch_length_limit) {
    into.statement = form == name_form::statement;
    into.heading = into.statement ? heading_of_statement(name).heading : std::u16string();
    into.prepared = prepare_author_name(into.statement ? into.heading : name);
    if (into.prepared.size() > batch_length_limit) {
      into.number.clear();
      into.process.clear();
      into.surname.clear();
      into.readings.clear();
      into.reading_choice = number_result::choice::none;
      into.usual = false;
      into.reading.clear();
      into.removed_latin.clear();
      into.removed_outside.clear();
      into.over_limit = true;
      return;
    }
  }
  number_into(name, chooser, into, form);
}

std::u16string texts::chooser_title(std::u16string_view surname) {
  return u"为多音字“" + std::u16string(surname) + u"”选择读音";
}

std::u16string texts::guide_not_opened(std::u16string_view guide) {
  return u"无法打开使用说明，请用浏览器打开这个文件：\n" + std::u16string(guide);
}

std::u16string texts::guide_not_found(std::u16string_view link, const std::vector<std::u16string>& folders) {
  std::u16string text = u"没有找到使用说明 " + std::u16string(link) + u"，它应在以下文件夹之一：";
  for (const auto& folder : folders) text += u"\n" + folder;
  return text;
}

std::u16string texts::over_limit_in_batch() {
  return u"more than " + utf8_to_u16(std::to_string(batch_length_limit)) +
         u" Chinese characters after preparation; not numbered";
}

std::u16string texts::over_limit_in_service() {
  return u"the name has more than " + utf8_to_u16(std::to_string(batch_length_limit)) +
         u" Chinese characters after preparation and is not numbered";
}

std::u16string table_in_use_text(const table_source& source) {
  if (source.shipped_table()) return {};
  const table_origin& table = source.container;
  const std::u16string where = table.path.empty() ? table.label : u16_of_path(table.path);
  return u"　　本次使用的著者号码表不是本系统自带的开放表，而是：" + where + u"（" +
         utf8_to_u16(std::to_string(table.size)) + u" 字节）。";
}

std::string usual_readings_not_used_text(const loaded_tables& tables) {
  if (tables.usual_readings_problem().empty()) return {};
  return "usual readings not used: " + tables.usual_readings_problem() +
         "; polyphonic surnames take their first reading";
}

std::u16string display_process_text(const std::u16string& process) {
  // Line feeds go through the placeholder U+001D first, because the line break that replaces them
  // contains a line feed itself.
  const std::u16string marked = replace_all(process, u"\n", u"\u001D");
  return u"\u3000\u3000" + replace_all(marked, u"\u001D", u"\r\n\u3000\u3000");
}

}  // namespace zzh
