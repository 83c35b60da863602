// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "serve/number_api.h"

#include <utf8.h>

#include <nlohmann/json.hpp>

#include "engine/reading_hints.h"
#include "util/text_utils.h"

namespace zzh::serve {

namespace {

using json = nlohmann::json;

// Reads a batch body event by event, without building a document: the shape is checked as it comes,
// nesting deeper than an item's fields ends the read at once, and so does the item past the limit.
class batch_reader : public nlohmann::json_sax<json> {
 public:
  batch_reader(std::size_t ll_max_names, std::vector<name_request>& items, api_error& error)
      : m_max_names(ll_max_names), m_items(items), m_error(error) {}

  bool null() override { return scalar("null"); }
  bool boolean(bool) override { return scalar("a boolean"); }
  bool number_integer(number_integer_t) override { return scalar("a number"); }
  bool number_unsigned(number_unsigned_t) override { return scalar("a number"); }
  bool number_float(number_float_t, const string_t&) override { return scalar("a number"); }
  bool binary(binary_t&) override { return scalar("binary data"); }

  bool string(string_t& as_value) override {
    if (m_depth == 1) {
      if (!new_item()) return false;
      m_items.back().name = std::move(as_value);
      return true;
    }
    if (m_depth == 2) {
      if (m_key == "name") {
        m_items.back().name = std::move(as_value);
        m_has_name = true;
      } else if (m_key == "reading") {
        m_items.back().reading = std::move(as_value);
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
  bool key(string_t& as_key) override {
    m_key = std::move(as_key);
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
    std::string ls_what = e.what();
    const auto li_bracket = ls_what.find("] ");
    if (li_bracket != std::string::npos) ls_what.erase(0, li_bracket + 2);
    return fail(400, "the body is not valid JSON: " + ls_what);
  }

  bool failed() const { return m_failed; }

 private:
  bool scalar(const char* as_kind) {
    if (m_depth == 2) {
      if (m_key == "name" || m_key == "reading")
        return fail(400, item_text() + ": \"" + m_key + "\" must be a string, not " + as_kind);
      return true;  // another key: ignored
    }
    if (m_depth == 1)
      return fail(400, item_text(m_items.size() + 1) + ": expected a name or an object with \"name\", not " +
                           as_kind);
    return fail(400, "the body must be a JSON array of names");
  }
  bool new_item() {
    if (m_items.size() >= m_max_names)
      return fail(413, "too many names: at most " + std::to_string(m_max_names) + " in one request");
    m_items.emplace_back();
    return true;
  }
  std::string item_text() const { return item_text(m_items.size()); }
  static std::string item_text(std::size_t ll_item) { return "item " + std::to_string(ll_item); }
  bool fail(int li_status, std::string as_message) {
    if (!m_failed) {
      m_failed = true;
      m_error.status = li_status;
      m_error.message = std::move(as_message);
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

json utf8_list(const std::vector<std::u16string>& lo_texts) {
  json lo_list = json::array();
  for (const auto& ls_text : lo_texts) lo_list.push_back(u16_to_utf8(ls_text));
  return lo_list;
}

}  // namespace

std::string api_error::json() const {
  nlohmann::ordered_json lo_body;
  lo_body["error"] = message;
  if (!readings.empty()) {
    lo_body["surname"] = surname;
    lo_body["readings"] = readings;
  }
  return lo_body.dump();
}

bool valid_utf8(std::string_view as_text) { return utf8::is_valid(as_text.begin(), as_text.end()); }

bool read_batch(std::string_view as_body, std::size_t ll_max_names, std::vector<name_request>& items,
                api_error& error) {
  items.clear();
  if (!valid_utf8(as_body)) {
    error = {400, "the body is not valid UTF-8", {}, {}};
    return false;
  }
  batch_reader lo_reader(ll_max_names, items, error);
  const bool lb_read = json::sax_parse(as_body, &lo_reader);
  if (lo_reader.failed() || !lb_read) {
    if (!lo_reader.failed()) error = {400, "the body must be a JSON array of names", {}, {}};
    items.clear();
    return false;
  }
  return true;
}

bool answer_name(session& lo_session, const name_request& ao_request, std::string& ls_json,
                 api_error& error) {
  if (!valid_utf8(ao_request.name)) {
    error = {400, "the name is not valid UTF-8", {}, {}};
    return false;
  }
  if (!valid_utf8(ao_request.reading)) {
    error = {400, "the reading is not valid UTF-8", {}, {}};
    return false;
  }
  const std::u16string ls_reading = utf8_to_u16(ao_request.reading);
  // The chooser answers with the surname's reading that the client's names (as a batch's --reading
  // names one: without regard to case, with or without its tone); a reading the surname does not
  // have is refused rather than numbered under another.
  bool lb_unlisted = false;
  const pinyin_chooser lo_chooser = [&](const std::u16string& as_list) -> std::u16string {
    if (ls_reading.empty()) return {};
    std::vector<std::u16string> lo_readings;
    std::u16string ls_surname;
    parse_reading_list(as_list, lo_readings, ls_surname);
    std::u16string ls_match = match_reading(lo_readings, ls_reading);
    if (!ls_match.empty()) return ls_match;
    if (!lb_unlisted) {
      lb_unlisted = true;
      error = {
          400,
          "“" + ao_request.reading + "” is not a reading of the surname “" + u16_to_utf8(ls_surname) + "”",
          u16_to_utf8(ls_surname),
          {}};
      for (const auto& ls_listed : lo_readings) error.readings.push_back(u16_to_utf8(ls_listed));
    }
    return {};
  };
  const number_result lo_result = lo_session.number_in_batch(utf8_to_u16(ao_request.name), lo_chooser);
  if (lb_unlisted) return false;
  if (lo_result.over_limit) {
    error = {400,
             "the name has more than " + std::to_string(batch_length_limit) +
                 " Chinese characters after preparation and is not numbered",
             {},
             {}};
    return false;
  }
  nlohmann::ordered_json lo_answer;
  lo_answer["name"] = ao_request.name;
  lo_answer["number"] = u16_to_utf8(lo_result.number);
  lo_answer["process"] = u16_to_utf8(lo_result.process);
  lo_answer["readings"] = utf8_list(lo_result.readings);
  ls_json += lo_answer.dump();
  return true;
}

}  // namespace zzh::serve
