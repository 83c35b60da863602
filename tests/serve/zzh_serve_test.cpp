// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh-serve as a process on a loopback port that the system picks: SIGHUP reloads the tables under
// load without losing a request (and keeps the old ones when the new ones do not load), SIGTERM
// lets the request in flight finish and ends with exit status 0.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "tests/serve/serve_fixture.h"

extern char** environ;

namespace {

using nlohmann::json;
using namespace std::chrono_literals;

class zzh_serve : public ::testing::Test {
 protected:
  void SetUp() override {
    int lo_pipe[2];
    ASSERT_EQ(pipe(lo_pipe), 0);
    posix_spawn_file_actions_t lo_actions;
    posix_spawn_file_actions_init(&lo_actions);
    posix_spawn_file_actions_adddup2(&lo_actions, lo_pipe[1], 2);
    posix_spawn_file_actions_addclose(&lo_actions, lo_pipe[0]);
    posix_spawn_file_actions_addopen(&lo_actions, 1, "/dev/null", O_WRONLY, 0);
    const std::string ls_data = m_folder.path().string();
    // A short timeout, so that the stop need not wait long for an idle kept-alive connection.
    const char* lo_args[] = {ZZH_BINARY, "--listen", "127.0.0.1:0",   "--timeout",
                             "2",        "--data",   ls_data.c_str(), nullptr};
    ASSERT_EQ(posix_spawn(&m_pid, ZZH_BINARY, &lo_actions, nullptr, const_cast<char**>(lo_args), environ), 0);
    posix_spawn_file_actions_destroy(&lo_actions);
    close(lo_pipe[1]);
    m_err = lo_pipe[0];
    std::smatch lo_match;
    const std::string ls_line = wait_for_line("serving http://");
    ASSERT_TRUE(std::regex_search(ls_line, lo_match, std::regex(R"(127\.0\.0\.1:(\d+)/)"))) << ls_line;
    m_port = std::stoi(lo_match[1]);
  }
  void TearDown() override {
    if (m_pid > 0 && !m_exited) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
    if (m_err >= 0) close(m_err);
  }

  /// The next line of the service's standard error that contains as_text (empty after 20 s).
  std::string wait_for_line(const std::string& as_text) {
    const auto lo_deadline = std::chrono::steady_clock::now() + 20s;
    for (;;) {
      const auto li_newline = m_pending.find('\n');
      if (li_newline != std::string::npos) {
        std::string ls_line = m_pending.substr(0, li_newline);
        m_pending.erase(0, li_newline + 1);
        m_lines += ls_line + "\n";
        if (ls_line.find(as_text) != std::string::npos) return ls_line;
        continue;
      }
      const auto ll_left = std::chrono::duration_cast<std::chrono::milliseconds>(
          lo_deadline - std::chrono::steady_clock::now());
      pollfd lo_poll{m_err, POLLIN, 0};
      if (ll_left.count() <= 0 || poll(&lo_poll, 1, static_cast<int>(ll_left.count())) <= 0) return {};
      char lc_buffer[4096];
      const auto ll_read = read(m_err, lc_buffer, sizeof lc_buffer);
      if (ll_read <= 0) return {};
      m_pending.append(lc_buffer, static_cast<std::size_t>(ll_read));
    }
  }
  /// The exit status once the service has ended, or -1 when it is still running after 30 s.
  int wait_for_exit() {
    for (int i = 0; i < 3000; ++i) {
      int li_status = 0;
      if (waitpid(m_pid, &li_status, WNOHANG) == m_pid) {
        m_exited = true;
        return WIFEXITED(li_status) ? WEXITSTATUS(li_status) : 128 + WTERMSIG(li_status);
      }
      std::this_thread::sleep_for(10ms);
    }
    return -1;
  }
  httplib::Client client() const {
    httplib::Client lo_client("127.0.0.1", m_port);
    lo_client.set_keep_alive(true);
    lo_client.set_tcp_nodelay(true);
    lo_client.set_read_timeout(60);
    return lo_client;
  }
  std::string number_of(httplib::Client& lo_client, const std::string& as_name) {
    const auto lo_res = lo_client.Get("/api/v1/number?name=" + httplib::detail::encode_query_param(as_name));
    return lo_res && lo_res->status == 200 ? json::parse(lo_res->body)["number"].get<std::string>()
                                           : "failed";
  }

  zzh::test::served_folder m_folder;
  pid_t m_pid = -1;
  bool m_exited = false;
  int m_err = -1;
  int m_port = -1;
  std::string m_pending, m_lines;
};

TEST_F(zzh_serve, sighup_swaps_in_a_new_table_under_load_and_keeps_the_old_one_when_it_fails) {
  std::atomic<bool> lb_done{false};
  std::atomic<int> li_failed{0}, li_answers{0};
  std::vector<std::thread> lo_clients;
  for (int t = 0; t < 8; ++t) {
    lo_clients.emplace_back([&] {
      auto lo_client = client();
      for (int i = 0; !lb_done && i < 100000; ++i) {
        const std::string ls_number = number_of(lo_client, "张三");
        ++li_answers;
        if (ls_number != "Z730" && ls_number != "Z740") ++li_failed;
      }
    });
  }
  auto lo_client = client();
  EXPECT_EQ(number_of(lo_client, "张三"), "Z730");
  m_folder.write_moved_table();
  ASSERT_EQ(kill(m_pid, SIGHUP), 0);
  EXPECT_NE(wait_for_line("reloaded the tables"), "") << m_lines;
  EXPECT_EQ(number_of(lo_client, "张三"), "Z740");

  std::filesystem::remove(m_folder.path() / "wincon.dll");
  ASSERT_EQ(kill(m_pid, SIGHUP), 0);
  const std::string ls_refusal = wait_for_line("the old ones still serve");
  EXPECT_NE(ls_refusal.find("没有找到wincon.dll"), std::string::npos) << m_lines;
  EXPECT_EQ(number_of(lo_client, "张三"), "Z740");

  lb_done = true;
  for (auto& lo_thread : lo_clients) lo_thread.join();
  EXPECT_GT(li_answers, 0);
  EXPECT_EQ(li_failed, 0);
  ASSERT_EQ(kill(m_pid, SIGTERM), 0);
  EXPECT_EQ(wait_for_exit(), 0) << m_lines;
}

TEST_F(zzh_serve, sigterm_finishes_the_request_in_flight_and_exits_0) {
  // A batch that takes a while: long names write one process line per split of the name.
  std::string ls_name;
  for (int i = 0; i < 150; ++i) ls_name += "张";
  const json lo_names(200, ls_name);
  int li_status = -1;
  std::string ls_body;
  std::thread lo_asking([&] {
    auto lo_client = client();
    if (const auto lo_res = lo_client.Post("/api/v1/numbers", lo_names.dump(), "application/json")) {
      li_status = lo_res->status;
      ls_body = lo_res->body;
    }
  });
  std::this_thread::sleep_for(100ms);
  ASSERT_EQ(kill(m_pid, SIGTERM), 0);
  lo_asking.join();
  EXPECT_EQ(wait_for_exit(), 0) << m_lines;
  ASSERT_EQ(li_status, 200);
  const json lo_answers = json::parse(ls_body);
  ASSERT_EQ(lo_answers.size(), 200u);
  EXPECT_EQ(lo_answers[199]["name"], ls_name);
  EXPECT_NE(wait_for_line("stopped"), "") << m_lines;
  // Nothing listens any more.
  auto lo_client = client();
  lo_client.set_connection_timeout(2);
  EXPECT_FALSE(lo_client.Get("/api/v1/health"));
}

}  // namespace
