// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The browser page's binding over the core session API (embind). The page and its batch worker each
// hold one page_engine: it loads the tables from bytes and numbers names through a zzh::session.
// The pronunciation chooser is asked in steps, because the engine may not wait for a browser dialog:
// a call gets the readings already chosen (answers), answers the engine's questions with them in
// order, and reports every question it was asked; when the engine asked more questions than there
// were answers, the result is pending and the page asks the user, then numbers the name again with
// one answer more. Texts cross as UTF-8, so that numbers and process texts are byte for byte those
// of zzh.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <optional>
#include <streambuf>
#include <string>
#include <vector>

#include "data/csv_sheet.h"
#include "data/decode_container.h"
#include "data/table_definition.h"
#include "engine/batch_report.h"
#include "engine/check_author_table.h"
#include "engine/pack_author_table.h"
#include "engine/session.h"
#include "engine/table_loading.h"
#include "engine/texts.h"
#include "util/text_utils.h"

namespace {

using emscripten::val;

val js_text(std::u16string_view text) { return val(zzh::u16_to_utf8(text)); }

val js_texts(const std::vector<std::u16string>& texts) {
  val array = val::array();
  for (const auto& text : texts) array.call<void>("push", js_text(text));
  return array;
}

val js_bytes(std::string_view bytes) {
  // A copy: a view into the module's memory would be invalidated when the memory grows.
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  return val(emscripten::typed_memory_view(bytes.size(), data)).call<val>("slice");
}

const char* kind_name(zzh::startup_message::kind what) {
  switch (what) {
    case zzh::startup_message::kind::missing_container:
      return "missing_container";
    case zzh::startup_message::kind::warning:
      return "warning";
    case zzh::startup_message::kind::empty_table:
      return "empty_table";
  }
  return "warning";
}

// The questions the engine put to the chooser during one name, answered from the readings chosen
// so far.
struct asked {
  struct question {
    zzh::reading_question asked;  // as the engine asked it, with the reading to preselect
    std::u16string reading;       // what the engine went on with
  };
  std::vector<std::u16string> answers;
  std::vector<question> questions;
};

class page_engine {
 public:
  /// Loads the container's bytes, the dictionary's UTF-8 bytes and the usual readings' (empty: none),
  /// labelled `label`. Returns
  /// {usable, messages: [{kind, title, text}] in the order start-up shows them, dictionaryRows,
  /// authorRows}. An unusable load keeps the tables numbered with before (none at first).
  val load(const std::string& container, const std::string& dictionary, const std::string& label,
           const std::string& usual_readings) {
    val messages = val::array();
    const zzh::startup_sink sink = [&messages](const zzh::startup_message& message) {
      val entry = val::object();
      entry.set("kind", val(kind_name(message.what)));
      entry.set("title", js_text(message.title));
      entry.set("text", js_text(message.text));
      messages.call<void>("push", entry);
    };
    zzh::load_result load =
        zzh::load_tables_from_bytes(container, dictionary, sink, zzh::utf8_to_u16(label), usual_readings);
    val result = val::object();
    result.set("usable", load.usable());
    result.set("messages", messages);
    result.set("dictionaryRows", load.tables ? load.tables->dictionary_rows() : 0L);
    result.set("authorRows", load.tables ? load.tables->author_rows() : 0L);
    if (load.usable()) m_session.emplace(std::move(load.tables));
    return result;
  }

  /// Numbers `name` as the window does (`batch` false) or as a batch does (true: a name past the
  /// batch length limit is refused). answers holds the readings chosen so far, in the order the
  /// engine asks; an empty answer is "no choice" (the usual reading). Returns {number, process,
  /// reason, prepared, questions: [{surname, readings, usual, reading}], pending, overLimit}: reason
  /// says why there is no number (no_number_reason; empty with a number); usual is the place of
  /// the reading to preselect; reading is the reading the
  /// engine went on with; pending means the last question had no answer yet and the result is
  /// provisional. Without loaded tables: no number and an empty process.
  val number(const std::string& name, const val& answers, bool batch) {
    asked asked;
    if (answers.isArray()) {
      const unsigned count = answers["length"].as<unsigned>();
      for (unsigned i = 0; i < count; ++i)
        asked.answers.push_back(zzh::utf8_to_u16(answers[i].as<std::string>()));
    }
    const std::u16string name_text = zzh::utf8_to_u16(name);
    const zzh::number_result number = run(name_text, batch, asked);
    val questions = val::array();
    for (const auto& q : asked.questions) {
      val question = val::object();
      question.set("surname", js_text(q.asked.surname));
      question.set("readings", js_texts(q.asked.readings));
      question.set("usual", static_cast<double>(q.asked.usual_reading_index));
      question.set("reading", js_text(q.reading));
      questions.call<void>("push", question);
    }
    val result = val::object();
    result.set("number", js_text(number.number));
    result.set("process", js_text(number.process));
    result.set("reason", js_text(zzh::no_number_reason(name_text, number)));
    result.set("prepared", js_text(number.preparation.prepared));
    result.set("questions", questions);
    result.set("pending", asked.questions.size() > asked.answers.size());
    result.set("overLimit", number.over_limit);
    return result;
  }

  /// Numbers a batch as number(name, [], true) does for each name of the array `names` (a name may
  /// hold a line break: a quoted CSV cell). The rows come back packed, for speed: {text, index}, both
  /// views into this engine's memory, valid until its next call. text is UTF-16: every row's fields
  /// one after the other. index (32-bit integers) starts with one entry per row, the position in
  /// index of the row's record: the row's start in text, the end of its number, the end of its
  /// process text, the end of the reason it has no number (no_number_reason), 1 when over the limit
  /// (else 0), the number of questions, and per question the end of the surname, the end of the
  /// reading gone on with, the number of readings and the end of each.
  val number_many(const val& names) {
    m_text.clear();
    m_index.clear();
    const unsigned count = names["length"].as<unsigned>();
    m_index.resize(count);
    const auto end_field = [this](std::u16string_view field) {
      m_text.append(field);
      m_index.push_back(static_cast<std::int32_t>(m_text.size()));
    };
    for (unsigned k = 0; k < count; ++k) {
      asked asked;
      const std::u16string name = zzh::utf8_to_u16(names[k].as<std::string>());
      const zzh::number_result number = run(name, true, asked);
      m_index[k] = static_cast<std::int32_t>(m_index.size());
      m_index.push_back(static_cast<std::int32_t>(m_text.size()));
      end_field(number.number);
      end_field(number.process);
      end_field(zzh::no_number_reason(name, number));
      m_index.push_back(number.over_limit ? 1 : 0);
      m_index.push_back(static_cast<std::int32_t>(asked.questions.size()));
      for (const auto& q : asked.questions) {
        end_field(q.asked.surname);
        end_field(q.reading);
        m_index.push_back(static_cast<std::int32_t>(q.asked.readings.size()));
        for (const auto& reading : q.asked.readings) end_field(reading);
      }
    }
    val result = val::object();
    result.set("text", val(emscripten::typed_memory_view(
                           m_text.size(), reinterpret_cast<const std::uint16_t*>(m_text.data()))));
    result.set("index", val(emscripten::typed_memory_view(m_index.size(), m_index.data())));
    return result;
  }

  /// Numbers `count` names made of the table's surnames and the dictionary's characters and
  /// forgets them: the browser compiles the engine's busiest code to its fastest form only once it
  /// has run a while, and a batch started afterwards gets that code from the first name on.
  void warm_up(long count) {
    if (!m_session) return;
    const zzh::reference_table& author_table = m_session->tables().author_table();
    const zzh::reference_table& dictionary = m_session->tables().dictionary();
    const long surnames = author_table.row_count();
    const long chars = dictionary.row_count();
    if (surnames < 1 || chars < 1) return;
    const auto surname = [&](long row) {
      return author_table.text_at(zzh::author_column::word, row).value_or(u"");
    };
    const auto character = [&](long row) {
      return dictionary.text_at(zzh::dictionary_column::character, row).value_or(u"");
    };
    for (long i = 0; i < count; ++i) {
      // Spread over the tables by steps prime to their sizes, with one- and two-character given names.
      std::u16string name(surname(1 + (i * 7919) % surnames));
      name += character(1 + (i * 104729) % chars);
      if (i % 2) name += character(1 + (i * 1299709) % chars);
      m_session->number_in_batch(name);
    }
  }

  bool ready() const { return m_session.has_value(); }

 private:
  zzh::number_result run(const std::u16string& name, bool batch, asked& asked) {
    if (!m_session) return {};
    const zzh::question_chooser chooser = [&asked](const zzh::reading_question& question) {
      const std::size_t at = asked.questions.size();
      const std::u16string answer = at < asked.answers.size() ? asked.answers[at] : u"";
      // No answer: the engine goes on with the usual reading (the first when there is none).
      const std::size_t usual = question.usual_reading_index;
      const bool by_usual = answer.empty() && usual < question.readings.size();
      asked.questions.push_back({question, by_usual ? question.readings[usual] : answer});
      return answer;
    };
    return batch ? m_session->number_in_batch(name, chooser) : m_session->number(name, chooser);
  }

  std::optional<zzh::session> m_session;
  std::u16string m_text;              // number_many's rows
  std::vector<std::int32_t> m_index;  // and their index
};

// The checker's report lines, of which only the first `keep` are kept: a damaged or foreign file
// can have a problem on each of its hundreds of thousands of lines.
class first_lines : public std::streambuf {
 public:
  explicit first_lines(std::size_t keep) : m_keep(keep) {}
  const std::vector<std::string>& lines() const { return m_lines; }

 protected:
  int_type overflow(int_type ch) override {
    if (ch == traits_type::eof()) return traits_type::not_eof(ch);
    if (ch == '\n') {
      if (m_lines.size() < m_keep) m_lines.push_back(std::move(m_line));
      m_line.clear();
    } else if (m_lines.size() < m_keep) {
      m_line += static_cast<char>(ch);
    }
    return ch;
  }

 private:
  std::size_t m_keep;
  std::string m_line;
  std::vector<std::string> m_lines;
};

// How many of the checker's lines the page shows.
constexpr std::size_t shown_problems = 20;

// {ok, messages, problems, warnings, rows, surnames} of a check of `human` read from `source`, and
// the checked table.
val checked(std::u16string_view human, const std::string& source, zzh::checked_author_table& table) {
  first_lines report(shown_problems);
  std::ostream err(&report);
  table = zzh::check_author_table(human, source, err);
  val messages = val::array();
  for (const auto& line : report.lines()) messages.call<void>("push", val(line));
  val result = val::object();
  result.set("ok", table.problems == 0);
  result.set("messages", messages);
  result.set("problems", table.problems);
  result.set("warnings", table.warnings);
  result.set("rows", static_cast<long>(table.rows.size()));
  result.set("surnames", table.surnames);
  return result;
}

/// Checks a library's own table in the human form (the text of the file `name`) with the checker of
/// `zzh table build` and packs it as that command does. Returns {ok, messages, problems, warnings,
/// container, rows, surnames}: messages are the first 20 of the checker's lines ("name:line:
/// reason", warnings included) in order, problems and warnings their counts; container (the bytes
/// of the container, only when ok) and the counts describe the table.
val build_table(const std::string& text, const std::string& name) {
  zzh::checked_author_table table;
  val result = checked(zzh::utf8_to_u16(text), name, table);
  if (table.problems == 0) result.set("container", js_bytes(zzh::pack_author_table(table)));
  return result;
}

/// Checks a container's table as `zzh table install` does, through its exported form, named
/// "name (exported)" in the messages. Returns build_table's result without a container (the
/// library's own bytes are used as they are), or {opened: false} when the bytes are no container.
val check_container(const std::string& bytes, const std::string& name) {
  const auto plain = zzh::open_container(bytes);
  if (!plain) {
    val result = val::object();
    result.set("opened", false);
    return result;
  }
  zzh::checked_author_table table;
  val result = checked(zzh::human_form_of(*plain), name + " (exported)", table);
  result.set("opened", true);
  return result;
}

/// The name column of a CSV text as zzh sheet finds it: the first row is the header, the column is
/// the first headed 著者, 作者, 责任者, author or name. Returns {ok, names, error, noNameColumn}:
/// names holds that column's cell of every row after the header (empty when a row is shorter);
/// error is the reader's message on a broken text, noNameColumn true when the header names none.
val csv_names(const std::string& text) {
  zzh::sheet table;
  zzh::csv_layout layout;
  std::string error;
  val result = val::object();
  val names = val::array();
  result.set("names", names);
  if (!zzh::parse_csv(text, table, layout, error)) {
    result.set("ok", false);
    result.set("error", val(error));
    return result;
  }
  const auto column = table.rows.empty() ? std::nullopt : zzh::usual_name_column(table.rows.front());
  if (!column) {
    result.set("ok", false);
    result.set("noNameColumn", true);
    return result;
  }
  for (std::size_t r = 1; r < table.rows.size(); ++r) {
    names.call<void>("push", val(table.rows[r].text_at(*column)));
  }
  result.set("ok", true);
  return result;
}

/// The display form of a process text (zzh::display_process_text), as the window shows it.
std::string display_process(const std::string& process) {
  return zzh::u16_to_utf8(zzh::display_process_text(zzh::utf8_to_u16(process)));
}

/// The chooser's title for a polyphonic surname (zzh::texts::chooser_title).
std::string chooser_title(const std::string& surname) {
  return zzh::u16_to_utf8(zzh::texts::chooser_title(zzh::utf8_to_u16(surname)));
}

/// The system's own texts that the page shows.
val system_texts() {
  namespace t = zzh::texts;
  val texts = val::object();
  texts.set("windowTitle", js_text(t::window_title));
  texts.set("containerFile", js_text(t::container_file));
  texts.set("dictionaryFile", js_text(t::dictionary_file));
  texts.set("introduction", js_text(t::introduction));
  texts.set("warningTitle", js_text(t::warning_title));
  texts.set("numbersMayBeWrong", js_text(t::numbers_may_be_wrong));
  texts.set("tablesDamaged", js_text(t::tables_damaged));
  texts.set("ownTableDamaged", js_text(t::own_table_damaged));
  texts.set("batchLengthLimit", val(static_cast<unsigned>(zzh::batch_length_limit)));
  texts.set("nameEntryLimit", val(static_cast<unsigned>(zzh::name_entry_limit)));
  texts.set("firstNotice", js_text(t::page_first_notice));
  texts.set("overLimit", js_text(t::over_limit_on_page));
  return texts;
}

}  // namespace

EMSCRIPTEN_BINDINGS(zzh_web) {
  emscripten::class_<page_engine>("PageEngine")
      .constructor<>()
      .function("load", &page_engine::load)
      .function("number", &page_engine::number)
      .function("numberMany", &page_engine::number_many)
      .function("warmUp", &page_engine::warm_up)
      .function("ready", &page_engine::ready);
  emscripten::function("buildTable", &build_table);
  emscripten::function("checkContainer", &check_container);
  emscripten::function("csvNames", &csv_names);
  emscripten::function("displayProcess", &display_process);
  emscripten::function("systemTexts", &system_texts);
  emscripten::function("chooserTitle", &chooser_title);
}
