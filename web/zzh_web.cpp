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

#include <memory>
#include <optional>
#include <string>
#include <vector>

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
    std::vector<std::u16string> lo_answers;
    if (answers.isArray()) {
      const unsigned li_count = answers["length"].as<unsigned>();
      for (unsigned i = 0; i < li_count; ++i) lo_answers.push_back(zzh::utf8_to_u16(answers[i].as<std::string>()));
    }
    val lo_questions = val::array();
    std::size_t li_asked = 0;
    bool lb_pending = false;
    const zzh::pinyin_chooser lo_chooser = [&](const std::u16string& as_readings) {
      // The chooser dialog reads its parameter with the spaces at both ends removed.
      std::vector<std::u16string> lo_readings;
      std::u16string ls_surname;
      zzh::parse_reading_list(zzh::trim_spaces(as_readings), lo_readings, ls_surname);
      std::u16string ls_answer;
      if (li_asked < lo_answers.size())
        ls_answer = lo_answers[li_asked];
      else
        lb_pending = true;
      ++li_asked;
      val lo_question = val::object();
      lo_question.set("surname", js_text(ls_surname));
      lo_question.set("readings", js_texts(lo_readings));
      // No answer: the engine goes on with the table's first reading.
      lo_question.set("reading",
                      js_text(ls_answer.empty() && !lo_readings.empty() ? lo_readings.front() : ls_answer));
      lo_questions.call<void>("push", lo_question);
      return ls_answer;
    };

    zzh::number_result lo_number;
    if (m_session) {
      const std::u16string ls_name = zzh::utf8_to_u16(as_name);
      lo_number = lb_batch ? m_session->number_in_batch(ls_name, lo_chooser) : m_session->number(ls_name, lo_chooser);
    }
    val lo_result = val::object();
    lo_result.set("number", js_text(lo_number.number));
    lo_result.set("process", js_text(lo_number.process));
    lo_result.set("prepared", js_text(lo_number.prepared));
    lo_result.set("questions", lo_questions);
    lo_result.set("pending", lb_pending);
    lo_result.set("overLimit", lo_number.over_limit);
    return lo_result;
  }

  bool ready() const { return m_session.has_value(); }

 private:
  std::optional<zzh::session> m_session;
};

/// The display form of a process text (zzh::display_process_text), as the window shows it.
std::string display_process(const std::string& as_process) {
  return zzh::u16_to_utf8(zzh::display_process_text(zzh::utf8_to_u16(as_process)));
}

/// The system's own texts that the page shows.
val system_texts() {
  namespace t = zzh::texts;
  val lo_texts = val::object();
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
      .function("ready", &page_engine::ready);
  emscripten::function("displayProcess", &display_process);
  emscripten::function("systemTexts", &system_texts);
}
