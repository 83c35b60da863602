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

/// Starts zzh-serve with args, its standard error on a pipe (returned in err, -1 when it could not
/// start); returns its process id.
pid_t start_service(const std::vector<std::string>& args, int& err) {
  err = -1;
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv{const_cast<char*>(ZZH_BINARY)};
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, ZZH_BINARY, &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[1]);
  if (pid > 0)
    err = pipe_fds[0];
  else
    close(pipe_fds[0]);
  return pid;
}

class zzh_serve : public ::testing::Test {
 protected:
  void SetUp() override {
    // A short timeout, so that the stop need not wait long for an idle kept-alive connection.
    m_pid = start_service({"--listen", "127.0.0.1:0", "--timeout", "2", "--data", m_folder.path().string()},
                          m_err);
    ASSERT_GT(m_pid, 0);
    std::smatch match;
    const std::string line = wait_for_line("serving http://");
    ASSERT_TRUE(std::regex_search(line, match, std::regex(R"(127\.0\.0\.1:(\d+)/)"))) << line;
    m_port = std::stoi(match[1]);
  }
  void TearDown() override {
    if (m_pid > 0 && !m_exited) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
    if (m_err >= 0) close(m_err);
  }

  /// The next line of the service's standard error that contains `text` (empty after 20 s).
  std::string wait_for_line(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    for (;;) {
      const auto newline = m_pending.find('\n');
      if (newline != std::string::npos) {
        std::string line = m_pending.substr(0, newline);
        m_pending.erase(0, newline + 1);
        m_lines += line + "\n";
        if (line.find(text) != std::string::npos) return line;
        continue;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd poll_fd{m_err, POLLIN, 0};
      if (left.count() <= 0 || poll(&poll_fd, 1, static_cast<int>(left.count())) <= 0) return {};
      char buffer[4096];
      const auto got = read(m_err, buffer, sizeof buffer);
      if (got <= 0) return {};
      m_pending.append(buffer, static_cast<std::size_t>(got));
    }
  }
  /// The exit status once the service has ended, or -1 when it is still running after 30 s.
  int wait_for_exit() {
    for (int i = 0; i < 3000; ++i) {
      int status = 0;
      if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_exited = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(10ms);
    }
    return -1;
  }
  httplib::Client client() const {
    httplib::Client http("127.0.0.1", m_port);
    http.set_keep_alive(true);
    http.set_tcp_nodelay(true);
    http.set_read_timeout(60);
    return http;
  }
  std::string number_of(httplib::Client& http, const std::string& name) {
    const auto res = http.Get("/api/v1/number?name=" + httplib::detail::encode_query_param(name));
    return res && res->status == 200 ? json::parse(res->body)["number"].get<std::string>() : "failed";
  }

  zzh::test::served_folder m_folder;
  pid_t m_pid = -1;
  bool m_exited = false;
  int m_err = -1;
  int m_port = -1;
  std::string m_pending, m_lines;
};

TEST_F(zzh_serve, sighup_swaps_in_a_new_table_under_load_and_keeps_the_old_one_when_it_fails) {
  std::atomic<bool> done{false};
  std::atomic<int> failed{0}, answers{0};
  std::vector<std::thread> clients;
  for (int t = 0; t < 8; ++t) {
    clients.emplace_back([&] {
      auto http = client();
      for (int i = 0; !done && i < 100000; ++i) {
        const std::string number = number_of(http, "张三");
        ++answers;
        if (number != "Z730" && number != "Z740") ++failed;
      }
    });
  }
  auto http = client();
  EXPECT_EQ(number_of(http, "张三"), "Z730");
  m_folder.write_moved_table();
  ASSERT_EQ(kill(m_pid, SIGHUP), 0);
  EXPECT_NE(wait_for_line("reloaded the tables"), "") << m_lines;
  EXPECT_EQ(number_of(http, "张三"), "Z740");

  std::filesystem::remove(m_folder.path() / "wincon.dll");
  ASSERT_EQ(kill(m_pid, SIGHUP), 0);
  const std::string refusal = wait_for_line("the old ones still serve");
  EXPECT_NE(refusal.find("没有找到wincon.dll"), std::string::npos) << m_lines;
  EXPECT_EQ(number_of(http, "张三"), "Z740");

  done = true;
  for (auto& thread : clients) thread.join();
  EXPECT_GT(answers, 0);
  EXPECT_EQ(failed, 0);
  ASSERT_EQ(kill(m_pid, SIGTERM), 0);
  EXPECT_EQ(wait_for_exit(), 0) << m_lines;
}

// The port is never shared: a second service on it says so and ends, rather than taking part of the
// connections with another table.
TEST_F(zzh_serve, a_second_service_on_a_port_in_use_is_refused) {
  const std::string listen = "127.0.0.1:" + std::to_string(m_port);
  int err_fd = -1;
  const pid_t second = start_service({"--listen", listen, "--data", m_folder.path().string()}, err_fd);
  ASSERT_GT(second, 0);
  int status = -1;
  for (int i = 0; i < 1000 && waitpid(second, &status, WNOHANG) == 0; ++i) std::this_thread::sleep_for(10ms);
  if (!WIFEXITED(status)) {
    kill(second, SIGKILL);
    waitpid(second, &status, 0);
    ADD_FAILURE() << "the second service kept running";
  }
  std::string err;
  char buffer[4096];
  for (ssize_t got; (got = read(err_fd, buffer, sizeof buffer)) > 0;)
    err.append(buffer, static_cast<std::size_t>(got));
  close(err_fd);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << err;
  EXPECT_NE(err.find("cannot listen on " + listen + ": the address is already in use"), std::string::npos)
      << err;
  auto http = client();
  EXPECT_EQ(number_of(http, "张三"), "Z730");
}

// A number in an option is decimal digits alone: what CLI11 or from_chars would also read (hex,
// octal, a sign, spaces, an exponent) ends the service before it starts, exit status 2.
TEST(zzh_serve_options, numbers_are_decimal_digits_alone) {
  zzh::test::served_folder folder;
  const struct {
    const char* option;
    const char* value;
  } cases[] = {
      {"--threads", "0x10"},        {"--threads", "+8"},           {"--max-body", "1e6"},
      {"--max-body", " 1000"},      {"--max-names", "0x3E8"},      {"--timeout", "0x5"},
      {"--listen", "127.0.0.1:-0"}, {"--listen", "127.0.0.1:+80"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"--data", folder.path().string(), c.option, c.value};
    if (std::string(c.option) != "--listen") args.insert(args.end(), {"--listen", "127.0.0.1:0"});
    int err_fd = -1;
    const pid_t pid = start_service(args, err_fd);
    ASSERT_GT(pid, 0);
    int status = -1;
    for (int i = 0; i < 1000 && waitpid(pid, &status, WNOHANG) == 0; ++i) std::this_thread::sleep_for(10ms);
    if (!WIFEXITED(status)) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ADD_FAILURE() << c.option << " " << c.value << ": the service started";
    }
    std::string err;
    char buffer[4096];
    for (ssize_t got; (got = read(err_fd, buffer, sizeof buffer)) > 0;)
      err.append(buffer, static_cast<std::size_t>(got));
    close(err_fd);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << c.option << " " << c.value << ": " << err;
    EXPECT_NE(err.find(c.option), std::string::npos) << err;
  }
}

TEST_F(zzh_serve, sigterm_finishes_the_request_in_flight_and_exits_0) {
  // A batch whose body is still on its way when the service is told to stop.
  std::string name;
  for (int i = 0; i < 60; ++i) name += "张";
  const std::string names = json(200, name).dump();
  const std::string header =
      "POST /api/v1/numbers HTTP/1.1\r\nHost: zzh\r\nContent-Type: application/json\r\n"
      "Content-Length: " +
      std::to_string(names.size()) + "\r\n\r\n";
  std::string received;
  std::thread asking([&] {
    received = zzh::test::exchange(
        m_port, {header + names.substr(0, names.size() / 2), names.substr(names.size() / 2)}, 500ms);
  });
  std::this_thread::sleep_for(100ms);
  ASSERT_EQ(kill(m_pid, SIGTERM), 0);
  asking.join();
  const auto statuses = zzh::test::statuses(received);
  const int status = statuses.empty() ? -1 : statuses.front();
  const auto body_at = received.find("\r\n\r\n");
  const std::string body = body_at == std::string::npos ? std::string() : received.substr(body_at + 4);
  EXPECT_EQ(wait_for_exit(), 0) << m_lines;
  ASSERT_EQ(status, 200);
  const json answers = json::parse(body);
  ASSERT_EQ(answers.size(), 200u);
  EXPECT_EQ(answers[199]["name"], name);
  EXPECT_NE(wait_for_line("stopped"), "") << m_lines;
  // Nothing listens any more.
  auto http = client();
  http.set_connection_timeout(2);
  EXPECT_FALSE(http.Get("/api/v1/health"));
}

}  // namespace
