// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Fuzzes the service's batch requests: the input is a POST /api/v1/numbers body, read as the service
// reads it and each name answered over the shipped tables (packed and loaded from memory once). A
// refused body has a 400 or 413 status and a message; an answer is one JSON object, the very bytes
// the JSON library writes for it, naming the name that was asked, and no longer than answer_bound
// reckoned from the name before numbering.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "data/decode_container.h"
#include "data/file_io.h"
#include "engine/session.h"
#include "engine/table_loading.h"
#include "serve/number_api.h"

namespace {

void check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
  }
}

zzh::session& shipped_session() {
  static zzh::session session = [] {
    const auto plain = zzh::read_utf8_file(ZZH_SHIPPED_PLAIN);
    const auto dictionary = zzh::read_file_bytes(ZZH_REFDATA "/chinaword.txt");
    zzh::load_result loaded =
        plain && dictionary
            ? zzh::load_tables_from_bytes(zzh::build_container(*plain, u"decoy"), *dictionary, nullptr)
            : zzh::load_result{};
    if (!loaded.usable()) {
      std::fprintf(stderr, "cannot load the shipped tables %s and %s\n", ZZH_SHIPPED_PLAIN,
                   ZZH_REFDATA "/chinaword.txt");
      std::abort();
    }
    return zzh::session(loaded.tables);
  }();
  return session;
}

// Few names per body: each costs a whole numbering.
constexpr std::size_t max_names = 8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  std::vector<zzh::serve::name_request> items;
  zzh::serve::api_error error;
  if (!zzh::serve::read_batch(body, max_names, items, error)) {
    check(error.status == 400 || error.status == 413, "a refused body has status 400 or 413");
    check(!error.message.empty(), "a refused body says why");
    check(items.empty(), "a refused body gives no names");
    check(nlohmann::json::accept(error.json()), "the error is JSON");
    return 0;
  }
  check(items.size() <= max_names, "no more names than the limit");
  for (const auto& item : items) {
    std::string answer = "[";
    zzh::serve::api_error item_error;
    if (!zzh::serve::answer_name(shipped_session(), item, answer, item_error)) {
      check(item_error.status == 400, "a refused name has status 400");
      check(answer == "[", "a refused name appends nothing");
      continue;
    }
    const std::string_view object = std::string_view(answer).substr(1);
    check(object.size() <= zzh::serve::answer_bound(shipped_session().tables(), item.name),
          "the answer is within the bound reckoned before");
    check(nlohmann::json::accept(object), "the answer is JSON");
    const auto document = nlohmann::ordered_json::parse(object);
    check(document.dump() == object, "the answer is the JSON library's bytes");
    check(document["name"] == item.name, "the answer names the name asked");
    check(
        document["number"].is_string() && document["process"].is_string() && document["readings"].is_array(),
        "the answer has its number, process and readings");
    check(document["reason"].is_string() && (document["number"] == "") != (document["reason"] == ""),
          "an empty number, and only that, has its reason");
  }
  return 0;
}
