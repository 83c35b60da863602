// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "serve/number_api.h"

#include <utf8.h>

#include <nlohmann/json.hpp>

#include "engine/batch_report.h"
#include "engine/name_preparation.h"
#include "engine/process_text_bound.h"
#include "engine/table_loading.h"
#include "engine/texts.h"
#include "util/json_text.h"
#include "util/text_utils.h"

namespace zzh::serve {

namespace {

using json = nlohmann::json;

// Reads a batch body event by event, without building a document: the shape is checked as it comes,
// nesting deeper than an item's fields ends the read at once, and so does the item past the limit.
class batch_reader : public nlohmann::json_sax<json> {
 public:
  batch_reader(std::size_t max_names, std::vector<name_request>& items, api_error& error)
      : m_max_names(max_names), m_items(items), m_error(error) {}

  bool null() override { return scalar("null"); }
  bool boolean(bool) override { return scalar("a boolean"); }
  bool number_integer(number_integer_t) override { return scalar("a number"); }
  bool number_unsigned(number_unsigned_t) override { return scalar("a number"); }
  bool number_float(number_float_t, const string_t&) override { return scalar("a number"); }
  bool binary(binary_t&) override { return scalar("binary data"); }

  bool string(string_t& value) override {
    if (m_depth == 1) {
      if (!new_item()) return false;
      m_items.back().name = std::move(value);
      return true;
    }
    if (m_depth == 2) {
      if (m_key == "name") {
        m_items.back().name = std::move(value);
        m_has_name = true;
      } else if (m_key == "reading") {
        m_items.back().reading = std::move(value);
      }
      return true;
    }
    return fail(400, "the body must be a JSON array of names");
  }

  bool start_object(std::size_t) override {
    if (m_depth == 1) {
      if (!new_item()) return false;
      m_has_name = false;
      m_depth = 2;
      return true;
    }
    return m_depth == 0 ? fail(400, "the body must be a JSON array of names")
                        : fail(400, item_text() + ": \"" + m_key + "\" must be a string");
  }
  bool key(string_t& key) override {
    m_key = std::move(key);
    return true;
  }
  bool end_object() override {
    m_depth = 1;
    if (!m_has_name) return fail(400, item_text() + ": missing \"name\"");
    return true;
  }
  bool start_array(std::size_t) override {
    if (m_depth == 0) {
      m_depth = 1;
      return true;
    }
    return m_depth == 1
               ? fail(400, item_text(m_items.size() + 1) + ": expected a name or an object with \"name\"")
               : fail(400, item_text() + ": \"" + m_key + "\" must be a string");
  }
  bool end_array() override {
    m_depth = 0;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    // The library's message says where and what, e.g. "parse error at line 1, column 9: ...".
    std::string what = e.what();
    const auto bracket = what.find("] ");
    if (bracket != std::string::npos) what.erase(0, bracket + 2);
    // Its "last read" may stop inside a character ("[张" stops after the first byte of 张), and the
    // error must stay UTF-8 to be written at all.
    return fail(400, "the body is not valid JSON: " + utf8::replace_invalid(what));
  }

  bool failed() const { return m_failed; }

 private:
  bool scalar(const char* kind) {
    if (m_depth == 2) {
      if (m_key == "name" || m_key == "reading")
        return fail(400, item_text() + ": \"" + m_key + "\" must be a string, not " + kind);
      return true;  // another key: ignored
    }
    if (m_depth == 1)
      return fail(
          400, item_text(m_items.size() + 1) + ": expected a name or an object with \"name\", not " + kind);
    return fail(400, "the body must be a JSON array of names");
  }
  bool new_item() {
    if (m_items.size() >= m_max_names)
      return fail(413, "too many names: at most " + std::to_string(m_max_names) + " in one request");
    m_items.emplace_back();
    return true;
  }
  std::string item_text() const { return item_text(m_items.size()); }
  static std::string item_text(std::size_t item) { return "item " + std::to_string(item); }
  bool fail(int status, std::string message) {
    if (!m_failed) {
      m_failed = true;
      m_error.status = status;
      m_error.message = std::move(message);
    }
    return false;
  }

  const std::size_t m_max_names;
  std::vector<name_request>& m_items;
  api_error& m_error;
  int m_depth = 0;  // 0 outside the array, 1 in it, 2 in an item object
  std::string m_key;
  bool m_has_name = false;
  bool m_failed = false;
};

}  // namespace

std::string api_error::json() const {
  nlohmann::ordered_json body;
  body["error"] = message;
  if (!readings.empty()) {
    body["surname"] = surname;
    body["readings"] = readings;
  }
  return body.dump();
}

bool valid_utf8(std::string_view text) { return utf8::is_valid(text.begin(), text.end()); }

bool read_batch(std::string_view body, std::size_t max_names, std::vector<name_request>& items,
                api_error& error) {
  items.clear();
  if (!valid_utf8(body)) {
    error = {400, "the body is not valid UTF-8", {}, {}};
    return false;
  }
  batch_reader reader(max_names, items, error);
  const bool read = json::sax_parse(body, &reader);
  if (reader.failed() || !read) {
    if (!reader.failed()) error = {400, "the body must be a JSON array of names", {}, {}};
    items.clear();
    return false;
  }
  return true;
}

std::size_t answer_bound(const loaded_tables& tables, std::string_view name) {
  // A name too long as typed is refused without being prepared, as one too long after it.
  const std::u16string typed = utf8_to_u16(name);
  if (typed.size() > typed_length_limit) return 256 + json_string_size(name);
  const prepared_name prepared = prepare_name(typed);
  const std::u16string& whole = prepared.prepared;
  const std::size_t n = whole.size();
  if (n > batch_length_limit) return 256 + json_string_size(name);
  // The name written back, the number, the keys and quotes, and the reason of an empty number (which
  // quotes up to 41 characters of the name or of its prepared text).
  std::size_t bound =
      80 + json_string_size(name) + 24 + 120 +
      std::max(std::min<std::size_t>(json_string_size(name), 6 * 41), 3 * std::min<std::size_t>(n, 41) + 9);
  // And the process text, as the engine reckons it from the prepared name and the table.
  return bound + process_text_bound(prepared, tables);
}

bool answer_name(session& session, const name_request& request, std::string& json, api_error& error) {
  if (!valid_utf8(request.name)) {
    error = {400, "the name is not valid UTF-8", {}, {}};
    return false;
  }
  if (!valid_utf8(request.reading)) {
    error = {400, "the reading is not valid UTF-8", {}, {}};
    return false;
  }
  const std::u16string reading = utf8_to_u16(request.reading);
  // The chooser answers with the surname's reading that the client's names (as a batch's --reading
  // names one: without regard to case, with or without its tone); a reading the surname does not
  // have is refused rather than numbered under another.
  bool unlisted = false;
  const question_chooser chooser = [&](const reading_question& question) -> std::u16string {
    if (reading.empty()) return {};
    std::u16string match = match_reading(question.readings, reading);
    if (!match.empty()) return match;
    if (!unlisted) {
      unlisted = true;
      const std::string surname = u16_to_utf8(question.surname);
      error = {
          400, "“" + request.reading + "” is not a reading of the surname “" + surname + "”", surname, {}};
      for (const auto& listed : question.readings) error.readings.push_back(u16_to_utf8(listed));
    }
    return {};
  };
  const number_result result = session.number_in_batch(utf8_to_u16(request.name), chooser);
  if (unlisted) return false;
  if (result.over_limit) {
    error = {400,
             u16_to_utf8(result.over_typed_limit ? texts::over_typed_limit_in_service()
                                                 : texts::over_limit_in_service()),
             {},
             {}};
    return false;
  }
  // Written straight into the answer text, in the order and the escaping a JSON library writes.
  json += "{\"name\":";
  append_json_string(json, request.name);
  json += ",\"number\":";
  append_json_string(json, u16_to_utf8(result.number));
  json += ",\"process\":";
  append_json_string(json, u16_to_utf8(result.process));
  json += ",\"reading\":";
  append_json_string(json, u16_to_utf8(result.reading));
  json += ",\"readings\":[";
  for (std::size_t i = 0; i < result.readings.size(); ++i) {
    if (i > 0) json += ',';
    append_json_string(json, u16_to_utf8(result.readings[i]));
  }
  json += "],\"reason\":";
  append_json_string(json, u16_to_utf8(no_number_reason(utf8_to_u16(request.name), result)));
  json += '}';
  return true;
}

}  // namespace zzh::serve
