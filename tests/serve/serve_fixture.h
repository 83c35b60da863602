// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The fixture tables packed into a fresh folder for a service under test, a second author number
// table that numbers 张 differently (to see a reload take effect), and the answers that a single
// session over the same tables gives: the one-thread model every answer of the service must equal.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/file_io.h"
#include "data/decode_container.h"
#include "engine/session.h"
#include "serve/number_api.h"
#include "tests/support/temp_dir.h"
#include "util/text_utils.h"

namespace zzh::test {

/// Names that show each path: segments and sub-division tables, a compound and a rare surname, a
/// polyphonic surname with and without a reading, digits, Latin letters and an empty name.
inline const std::vector<serve::name_request>& sample_requests() {
  static const std::vector<serve::name_request> requests = {
      {"张三", ""},      {"张明", ""},       {"欧阳修", ""}, {"曾国", ""}, {"曾国", "zeng1"},
      {"曾国", "ceng2"}, {"仉三", ""},       {"白", ""},     {"张3", ""},  {"abc", ""},
      {"", ""},          {" 张三 主编", ""}, {"欧阳", ""},   {"西门", ""},
  };
  return requests;
}

class served_folder {
 public:
  served_folder() {
    m_plain = read_utf8_file(ZZH_FIXTURES "/authors.txt").value_or(u"");
    write_table(m_plain);
    m_dir.write("chinaword.txt", read_file_bytes(ZZH_FIXTURES "/chinaword.txt").value_or(""));
  }

  const std::filesystem::path& path() const { return m_dir.path(); }
  data_files files() const { return data_files::in(m_dir.path()); }

  /// Packs `plain` as this folder's wincon.dll.
  void write_table(const std::u16string& plain) const {
    // Written beside and renamed, so that a load never sees half a file.
    m_dir.write("wincon.tmp", build_container(plain, u"decoy"));
    std::filesystem::rename(m_dir / "wincon.tmp", m_dir / "wincon.dll");
  }
  /// The fixture table with every main number of 张 moved up by ten.
  std::u16string moved_table() const {
    std::u16string plain = m_plain;
    for (const auto& [from, to] :
         {std::pair{u"941\t10", u"951\t10"}, {u"956\t5", u"966\t5"}, {u"961\t0", u"971\t0"}}) {
      const auto at = plain.find(from);
      if (at != std::u16string::npos) plain.replace(at, std::u16string_view(from).size(), to);
    }
    return plain;
  }
  void write_moved_table() const { write_table(moved_table()); }
  void write_original_table() const { write_table(m_plain); }

  /// The answer objects (JSON text) a single session gives for each request, keyed by name and reading.
  std::map<std::pair<std::string, std::string>, std::string> model_answers(
      const std::vector<serve::name_request>& requests) const {
    auto loaded = load_tables(files(), nullptr);
    EXPECT_TRUE(loaded.usable());
    session session(loaded.tables);
    std::map<std::pair<std::string, std::string>, std::string> answers;
    for (const auto& request : requests) {
      std::string json;
      serve::api_error error;
      EXPECT_TRUE(serve::answer_name(session, request, json, error)) << request.name;
      answers[{request.name, request.reading}] = json;
    }
    return answers;
  }

 private:
  temp_dir m_dir;
  std::u16string m_plain;
};

}  // namespace zzh::test
