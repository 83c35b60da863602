// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "engine/session.h"

#include "data/reference_table.h"
#include "engine/number_author_name.h"
#include "engine/table_loading.h"
#include "util/text_utils.h"

namespace zzh {

session::session(std::shared_ptr<const loaded_tables> tables)
    : m_tables(std::move(tables)), m_author_table(std::make_unique<reference_table>(m_tables->author_table())) {}
session::~session() = default;
session::session(session&&) noexcept = default;
session& session::operator=(session&&) noexcept = default;

number_result session::number(const std::u16string& name, const question_chooser& chooser) {
  number_result result;
  prepare_name(name, name_form::name, result.preparation);
  number_prepared(chooser, result);
  return result;
}

void session::number_prepared(const question_chooser& chooser, number_result& into) {
  // The front end's chooser gets the engine's question as it is, the surname's usual reading
  // preselected; the last question and its answer come back for the front end's report.
  into.number = number_author_name(into.preparation, into.process, *m_author_table, m_tables->dictionary(),
                                   chooser, &m_tables->usual_readings(), &m_asked);
  // Every part is set again, and the texts keep their buffers for the next name.
  into.over_limit = false;
  into.over_typed_limit = false;
  if (!m_asked.asked) {
    into.surname.clear();
    into.readings.clear();
    into.reading.clear();
    into.reading_choice = number_result::choice::none;
    into.usual = false;
    return;
  }
  const reading_question& question = m_asked.question;
  const std::u16string& answer = m_asked.answer;
  // A whole name of the usual readings (宓子贱 fu2) answers as a hint does, for that name alone: it
  // is no default for its surname, whose other names take the surname's usual reading.
  const bool by_whole_name = question.usual_from == reading_question::usual_source::whole_name;
  into.reading_choice =
      answer.empty() && !by_whole_name ? number_result::choice::defaulted : number_result::choice::chosen;
  into.usual = answer.empty() && question.usual_from == reading_question::usual_source::surname;
  const std::size_t usual_at = question.usual_reading_index;
  into.reading =
      answer.empty() && usual_at < question.readings.size() ? question.readings[usual_at] : answer;
  into.surname = question.surname;
  into.readings = question.readings;
}

number_result session::number_in_batch(const std::u16string& name, const question_chooser& chooser,
                                       name_form form) {
  number_result result;
  number_in_batch(name, chooser, result, form);
  return result;
}

void prepare_batch_name(std::u16string_view text, name_form form, batch_name& into) {
  into.too_long = text.size() > typed_length_limit;
  prepare_name(into.too_long ? std::u16string_view() : text, form, into.preparation);
}

void session::number_in_batch(const std::u16string& name, const question_chooser& chooser,
                              number_result& into, name_form form) {
  prepare_batch_name(name, form, m_name);
  number_in_batch(m_name, chooser, into);
}

void session::number_in_batch(batch_name& name, const question_chooser& chooser, number_result& into) {
  std::swap(into.preparation, name.preparation);
  if (name.too_long || into.preparation.prepared.size() > batch_length_limit) {
    into.number.clear();
    into.process.clear();
    into.surname.clear();
    into.readings.clear();
    into.reading_choice = number_result::choice::none;
    into.usual = false;
    into.reading.clear();
    into.preparation.removed = {};
    into.over_limit = true;
    into.over_typed_limit = name.too_long;
    return;
  }
  number_prepared(chooser, into);
}

std::u16string display_process_text(const std::u16string& process) {
  // Line feeds go through the placeholder U+001D first, because the line break that replaces them
  // contains a line feed itself.
  const std::u16string marked = replace_all(process, u"\n", u"\u001D");
  return u"\u3000\u3000" + replace_all(marked, u"\u001D", u"\r\n\u3000\u3000");
}

}  // namespace zzh
