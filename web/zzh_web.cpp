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
#include <sstream>
#include <string>
#include <vector>

#include "data/check_author_table.h"
#include "engine/guf_get_authornumber_sub.h"
#include "engine/pack_author_table.h"
#include "engine/session.h"
#include "util/text_utils.h"

namespace {

using emscripten::val;

val js_text(std::u16string_view as_text) { return val(zzh::u16_to_utf8(as_text)); }

val js_texts(const std::vector<std::u16string>& as_texts) {
  val lo_array = val::array();
  for (const auto& ls_text : as_texts) lo_array.call<void>("push", js_text(ls_text));
  return lo_array;
}

val js_bytes(std::string_view as_bytes) {
  // A copy: a view into the module's memory would be invalidated when the memory grows.
  const auto* lp_data = reinterpret_cast<const unsigned char*>(as_bytes.data());
  return val(emscripten::typed_memory_view(as_bytes.size(), lp_data)).call<val>("slice");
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
    std::u16string surname;
    std::vector<std::u16string> readings;
    std::u16string reading;  // what the engine went on with
  };
  std::vector<std::u16string> answers;
  std::vector<question> questions;
};

class page_engine {
 public:
  /// Loads the container's bytes and the dictionary's UTF-8 bytes, labelled as_label. Returns
  /// {usable, messages: [{kind, title, text}] in the order start-up shows them, dictionaryRows,
  /// authorRows}. An unusable load keeps the tables numbered with before (none at first).
  val load(const std::string& as_container, const std::string& as_dictionary, const std::string& as_label) {
    val lo_messages = val::array();
    const zzh::startup_sink lo_sink = [&lo_messages](const zzh::startup_message& ao_message) {
      val lo_message = val::object();
      lo_message.set("kind", val(kind_name(ao_message.what)));
      lo_message.set("title", js_text(ao_message.title));
      lo_message.set("text", js_text(ao_message.text));
      lo_messages.call<void>("push", lo_message);
    };
    zzh::load_result lo_load =
        zzh::load_tables_from_bytes(as_container, as_dictionary, lo_sink, zzh::utf8_to_u16(as_label));
    val lo_result = val::object();
    lo_result.set("usable", lo_load.usable());
    lo_result.set("messages", lo_messages);
    lo_result.set("dictionaryRows", lo_load.tables ? lo_load.tables->dictionary_rows() : 0L);
    lo_result.set("authorRows", lo_load.tables ? lo_load.tables->author_rows() : 0L);
    if (lo_load.usable()) m_session.emplace(std::move(lo_load.tables));
    return lo_result;
  }

  /// Numbers as_name as the window does (lb_batch false) or as a batch does (true: a name past the
  /// batch length limit is refused). answers holds the readings chosen so far, in the order the
  /// engine asks; an empty answer is "no choice" (the first reading). Returns {number, process,
  /// prepared, questions: [{surname, readings, reading}], pending, overLimit}: reading is the
  /// reading the engine went on with; pending means the last question had no answer yet and the
  /// result is provisional. Without loaded tables: no number and an empty process.
  val number(const std::string& as_name, const val& answers, bool lb_batch) {
    asked lo_asked;
    if (answers.isArray()) {
      const unsigned li_count = answers["length"].as<unsigned>();
      for (unsigned i = 0; i < li_count; ++i)
        lo_asked.answers.push_back(zzh::utf8_to_u16(answers[i].as<std::string>()));
    }
    const zzh::number_result lo_number = run(zzh::utf8_to_u16(as_name), lb_batch, lo_asked);
    val lo_questions = val::array();
    for (const auto& lo_q : lo_asked.questions) {
      val lo_question = val::object();
      lo_question.set("surname", js_text(lo_q.surname));
      lo_question.set("readings", js_texts(lo_q.readings));
      lo_question.set("reading", js_text(lo_q.reading));
      lo_questions.call<void>("push", lo_question);
    }
    val lo_result = val::object();
    lo_result.set("number", js_text(lo_number.number));
    lo_result.set("process", js_text(lo_number.process));
    lo_result.set("prepared", js_text(lo_number.prepared));
    lo_result.set("questions", lo_questions);
    lo_result.set("pending", lo_asked.questions.size() > lo_asked.answers.size());
    lo_result.set("overLimit", lo_number.over_limit);
    return lo_result;
  }

  /// Numbers a batch as number(name, [], true) does for each name; as_names holds the names, each
  /// ended by a line feed. The rows come back packed, for speed: {text, index}, both views into this
  /// engine's memory, valid until its next call. text is UTF-16: every row's fields one after the
  /// other. index (32-bit integers) starts with one entry per row, the position in index of the
  /// row's record: the row's start in text, the end of its number, the end of its process text,
  /// 1 when over the limit (else 0), the number of questions, and per question the end of the
  /// surname, the end of the reading gone on with, the number of readings and the end of each.
  val number_many(const std::string& as_names) {
    m_text.clear();
    m_index.clear();
    std::vector<std::size_t> lo_lines;
    for (std::size_t i = 0; i < as_names.size(); ++i)
      if (as_names[i] == '\n') lo_lines.push_back(i);
    m_index.resize(lo_lines.size());
    const auto end_field = [this](std::u16string_view as_field) {
      m_text.append(as_field);
      m_index.push_back(static_cast<std::int32_t>(m_text.size()));
    };
    std::size_t ll_start = 0;
    for (std::size_t k = 0; k < lo_lines.size(); ++k) {
      asked lo_asked;
      const std::string_view ls_line(as_names.data() + ll_start, lo_lines[k] - ll_start);
      ll_start = lo_lines[k] + 1;
      const zzh::number_result lo_number = run(zzh::utf8_to_u16(ls_line), true, lo_asked);
      m_index[k] = static_cast<std::int32_t>(m_index.size());
      m_index.push_back(static_cast<std::int32_t>(m_text.size()));
      end_field(lo_number.number);
      end_field(lo_number.process);
      m_index.push_back(lo_number.over_limit ? 1 : 0);
      m_index.push_back(static_cast<std::int32_t>(lo_asked.questions.size()));
      for (const auto& lo_q : lo_asked.questions) {
        end_field(lo_q.surname);
        end_field(lo_q.reading);
        m_index.push_back(static_cast<std::int32_t>(lo_q.readings.size()));
        for (const auto& ls_reading : lo_q.readings) end_field(ls_reading);
      }
    }
    val lo_result = val::object();
    lo_result.set("text", val(emscripten::typed_memory_view(m_text.size(), reinterpret_cast<const std::uint16_t*>(m_text.data()))));
    lo_result.set("index", val(emscripten::typed_memory_view(m_index.size(), m_index.data())));
    return lo_result;
  }

  /// Numbers ll_count names made of the table's surnames and the dictionary's characters and
  /// forgets them: the browser compiles the engine's busiest code to its fastest form only once it
  /// has run a while, and a batch started afterwards gets that code from the first name on.
  void warm_up(long ll_count) {
    if (!m_session) return;
    const zzh::reference_table& lds_zzhmk = m_session->tables().author_table();
    const zzh::reference_table& lds_pyk = m_session->tables().dictionary();
    const long ll_surnames = lds_zzhmk.rowcount();
    const long ll_chars = lds_pyk.rowcount();
    if (ll_surnames < 1 || ll_chars < 1) return;
    const int li_word = lds_zzhmk.column_index("s_word");
    const int li_char = lds_pyk.column_index("c_word");
    for (long i = 0; i < ll_count; ++i) {
      // Spread over the tables by steps prime to their sizes, with one- and two-character given names.
      std::u16string ls_name(lds_zzhmk.text_at(li_word, 1 + (i * 7919) % ll_surnames).value_or(u""));
      ls_name += lds_pyk.text_at(li_char, 1 + (i * 104729) % ll_chars).value_or(u"");
      if (i % 2) ls_name += lds_pyk.text_at(li_char, 1 + (i * 1299709) % ll_chars).value_or(u"");
      m_session->number_in_batch(ls_name);
    }
  }

  bool ready() const { return m_session.has_value(); }

 private:
  zzh::number_result run(const std::u16string& as_name, bool lb_batch, asked& ao_asked) {
    if (!m_session) return {};
    const zzh::pinyin_chooser lo_chooser = [&ao_asked](const std::u16string& as_readings) {
      asked::question lo_q;
      // The chooser dialog reads its parameter with the spaces at both ends removed.
      zzh::parse_reading_list(zzh::trim_spaces(as_readings), lo_q.readings, lo_q.surname);
      const std::size_t li_at = ao_asked.questions.size();
      const std::u16string ls_answer = li_at < ao_asked.answers.size() ? ao_asked.answers[li_at] : u"";
      // No answer: the engine goes on with the table's first reading.
      lo_q.reading = ls_answer.empty() && !lo_q.readings.empty() ? lo_q.readings.front() : ls_answer;
      ao_asked.questions.push_back(std::move(lo_q));
      return ls_answer;
    };
    return lb_batch ? m_session->number_in_batch(as_name, lo_chooser) : m_session->number(as_name, lo_chooser);
  }

  std::optional<zzh::session> m_session;
  std::u16string m_text;              // number_many's rows
  std::vector<std::int32_t> m_index;  // and their index
};

/// Checks a library's own table in the human form (the UTF-8 bytes of the file as_name) with the
/// checker of `zzh table build` and packs it as that command does. Returns {ok, messages, container,
/// rows, surnames}: messages are the checker's lines ("name:line: reason", warnings included) in
/// order; container (the bytes of the container, only when ok) and the counts describe the table.
val build_table(const std::string& as_bytes, const std::string& as_name) {
  std::ostringstream lo_err;
  const auto lo_ranges = zzh::subdivision_ranges();
  const zzh::checked_author_table lo_table =
      zzh::check_author_table(zzh::utf8_to_u16(as_bytes), as_name, lo_ranges, lo_err);
  val lo_messages = val::array();
  std::istringstream lo_lines(lo_err.str());
  for (std::string ls_line; std::getline(lo_lines, ls_line);) lo_messages.call<void>("push", val(ls_line));
  val lo_result = val::object();
  lo_result.set("ok", lo_table.problems == 0);
  lo_result.set("messages", lo_messages);
  lo_result.set("rows", static_cast<long>(lo_table.rows.size()));
  lo_result.set("surnames", lo_table.surnames);
  if (lo_table.problems == 0) lo_result.set("container", js_bytes(zzh::pack_author_table(lo_table)));
  return lo_result;
}

/// The display form of a process text (zzh::display_process_text), as the window shows it.
std::string display_process(const std::string& as_process) {
  return zzh::u16_to_utf8(zzh::display_process_text(zzh::utf8_to_u16(as_process)));
}

/// The chooser's title for a polyphonic surname (zzh::texts::chooser_title).
std::string chooser_title(const std::string& as_surname) {
  return zzh::u16_to_utf8(zzh::texts::chooser_title(zzh::utf8_to_u16(as_surname)));
}

/// The system's own texts that the page shows.
val system_texts() {
  namespace t = zzh::texts;
  val lo_texts = val::object();
  lo_texts.set("windowTitle", js_text(t::window_title));
  lo_texts.set("containerFile", js_text(t::container_file));
  lo_texts.set("dictionaryFile", js_text(t::dictionary_file));
  lo_texts.set("introduction", js_text(t::introduction));
  lo_texts.set("warningTitle", js_text(t::warning_title));
  lo_texts.set("numbersMayBeWrong", js_text(t::numbers_may_be_wrong));
  lo_texts.set("tablesDamaged", js_text(t::tables_damaged));
  lo_texts.set("batchLengthLimit", val(static_cast<unsigned>(zzh::batch_length_limit)));
  return lo_texts;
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
  emscripten::function("displayProcess", &display_process);
  emscripten::function("systemTexts", &system_texts);
  emscripten::function("chooserTitle", &chooser_title);
}
