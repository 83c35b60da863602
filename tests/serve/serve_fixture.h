// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The fixture tables packed into a fresh folder for a service under test, a second author number
// table that numbers 张 differently (to see a reload take effect), and the answers that a single
// session over the same tables gives: the one-thread model every answer of the service must equal.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "data/decode_container.h"
#include "data/file_io.h"
#include "engine/session.h"
#include "engine/table_loading.h"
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

/// A raw client on a loopback port, for what an HTTP client library would not send: connects, sends
/// each part in turn (pausing `pause` between them, and going on when the server has closed), and
/// returns all that the server sent until it closed the connection or `wait` ran out.
inline std::string exchange(int port, const std::vector<std::string>& parts,
                            std::chrono::milliseconds pause = std::chrono::milliseconds(0),
                            std::chrono::milliseconds wait = std::chrono::milliseconds(10000)) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    if (fd >= 0) close(fd);
    return "(no connection)";
  }
  // Sent on a thread of its own, so that an answer that comes before the whole request is read.
  std::thread sending([&] {
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (i > 0) std::this_thread::sleep_for(pause);
      for (std::size_t sent = 0; sent < parts[i].size();) {
        const auto n = send(fd, parts[i].data() + sent, parts[i].size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
      }
    }
  });
  std::string received;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd poll_fd{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&poll_fd, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[65536];
    const auto n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    received.append(buffer, static_cast<std::size_t>(n));
  }
  shutdown(fd, SHUT_RDWR);
  sending.join();
  close(fd);
  return received;
}

/// The status codes of the answers in what exchange() received, in order.
inline std::vector<int> statuses(const std::string& received) {
  std::vector<int> codes;
  const std::regex status_line(R"(HTTP/1\.[01] (\d{3}) )");
  for (auto it = std::sregex_iterator(received.begin(), received.end(), status_line);
       it != std::sregex_iterator(); ++it)
    codes.push_back(std::stoi((*it)[1]));
  return codes;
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
