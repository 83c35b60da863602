// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The service's API against a real server on a loopback port that the system picks, asked by real
// HTTP clients: answers, errors, many threads at once, reloads under load, idle clients, origins
// and the page.

#include "serve/http_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "tests/serve/serve_fixture.h"

namespace {

using nlohmann::json;
using zzh::serve::name_request;

class http_server_test : public ::testing::Test {
 protected:
  void start(zzh::serve::serve_options options = {}) {
    options.host = "127.0.0.1";
    options.port = 0;
    m_tables = std::make_unique<zzh::serve::served_tables>(m_folder.files());
    ASSERT_TRUE(m_tables->reload().ok);
    m_server = std::make_unique<zzh::serve::http_server>(*m_tables, options);
    m_port = m_server->bind();
    ASSERT_GT(m_port, 0);
    m_thread = std::thread([this] { m_served = m_server->run(); });
  }
  void TearDown() override {
    if (m_server) m_server->stop();
    if (m_thread.joinable()) m_thread.join();
    EXPECT_TRUE(!m_server || m_served);
  }
  httplib::Client client() const {
    httplib::Client lo_client("127.0.0.1", m_port);
    lo_client.set_connection_timeout(5);
    lo_client.set_read_timeout(10);
    lo_client.set_tcp_nodelay(true);
    return lo_client;
  }
  static std::string query(const name_request& ao_request) {
    std::string ls_path = "/api/v1/number?name=" + httplib::detail::encode_query_param(ao_request.name);
    if (!ao_request.reading.empty())
      ls_path += "&reading=" + httplib::detail::encode_query_param(ao_request.reading);
    return ls_path;
  }
  static std::string batch_body(const std::vector<name_request>& requests) {
    json lo_body = json::array();
    for (const auto& r : requests) {
      if (r.reading.empty())
        lo_body.push_back(r.name);
      else
        lo_body.push_back({{"name", r.name}, {"reading", r.reading}});
    }
    return lo_body.dump();
  }

  zzh::test::served_folder m_folder;
  std::unique_ptr<zzh::serve::served_tables> m_tables;
  std::unique_ptr<zzh::serve::http_server> m_server;
  std::thread m_thread;
  std::atomic<bool> m_served{false};
  int m_port = -1;
};

TEST_F(http_server_test, numbers_a_name_with_its_process_and_readings) {
  start();
  auto lo_client = client();
  const struct {
    const char* name;
    const char* reading;
    const char* number;
    std::vector<std::string> readings;
  } cases[] = {
      {"张三", "", "Z730", {}},
      {"欧阳修", "", "O320", {}},
      {"仉三", "", "Z730.91", {}},
      {"abc", "", "", {}},
      {"曾国", "", "C100", {"ceng2", "zeng1"}},  // polyphonic: the first reading, and both listed
      {"曾国", "ceng2", "C100", {"ceng2", "zeng1"}},
  };
  for (const auto& c : cases) {
    const auto lo_res = lo_client.Get(query({c.name, c.reading}));
    ASSERT_TRUE(lo_res) << c.name;
    EXPECT_EQ(lo_res->status, 200) << c.name;
    EXPECT_EQ(lo_res->get_header_value("Content-Type"), "application/json") << c.name;
    const json lo_answer = json::parse(lo_res->body);
    EXPECT_EQ(lo_answer["name"], c.name);
    EXPECT_EQ(lo_answer["number"], c.number) << c.name << " " << c.reading;
    EXPECT_EQ(lo_answer["readings"].get<std::vector<std::string>>(), c.readings) << c.name;
    EXPECT_NE(lo_answer["process"].get<std::string>().find("结果为："), std::string::npos) << c.name;
  }
  // The other reading gives the surname's number under it, and the process says it was chosen.
  const json lo_zeng = json::parse(lo_client.Get(query({"曾国", "zeng1"}))->body);
  EXPECT_EQ(lo_zeng["number"].get<std::string>().substr(0, 2), "Z6");
  EXPECT_NE(lo_zeng["process"].get<std::string>().find("并选择读音！"), std::string::npos);
  // A reading names the surname's as a batch's reading hint does: any case, tone optional.
  for (const char* ls_reading : {"ZENG1", "zeng"})
    EXPECT_EQ(json::parse(lo_client.Get(query({"曾国", ls_reading}))->body), lo_zeng) << ls_reading;
}

TEST_F(http_server_test, a_batch_answers_each_name_in_order_as_one_name_would_be) {
  start();
  auto lo_client = client();
  // Every sample twice, in reverse the second time, so that order cannot come out right by chance.
  std::vector<name_request> lo_requests = zzh::test::sample_requests();
  lo_requests.insert(lo_requests.end(), lo_requests.rbegin(), lo_requests.rend());
  const auto lo_res = lo_client.Post("/api/v1/numbers", batch_body(lo_requests), "application/json");
  ASSERT_TRUE(lo_res);
  ASSERT_EQ(lo_res->status, 200) << lo_res->body;
  const json lo_answers = json::parse(lo_res->body);
  ASSERT_EQ(lo_answers.size(), lo_requests.size());
  for (std::size_t i = 0; i < lo_requests.size(); ++i) {
    const auto lo_one = lo_client.Get(query(lo_requests[i]));
    ASSERT_TRUE(lo_one);
    EXPECT_EQ(lo_answers[i], json::parse(lo_one->body)) << i << " " << lo_requests[i].name;
  }
  EXPECT_EQ(lo_client.Post("/api/v1/numbers", "[]", "application/json")->body, "[]");
}

TEST_F(http_server_test, bad_requests_get_a_json_error_and_a_4xx_status) {
  zzh::serve::serve_options lo_options;
  lo_options.max_names = 3;
  lo_options.max_body = 4096;
  start(lo_options);
  auto lo_client = client();
  const struct {
    const char* what;
    const char* method;
    std::string target;
    std::string body;
    int status;
    const char* error;
  } cases[] = {
      {"no name", "GET", "/api/v1/number", "", 400, "missing the query parameter"},
      {"invalid UTF-8 name", "GET", "/api/v1/number?name=%E5%BC", "", 400, "not valid UTF-8"},
      {"overlong form", "GET", "/api/v1/number?name=%C0%AF", "", 400, "not valid UTF-8"},
      {"invalid UTF-8 reading", "GET", "/api/v1/number?name=x&reading=%FF", "", 400, "not valid UTF-8"},
      {"unlisted reading", "GET", query({"曾国", "zhang1"}), "", 400, "is not a reading of the surname “曾”"},
      {"invalid UTF-8 body", "POST", "/api/v1/numbers", "[\"\xE5\xBC\"]", 400, "not valid UTF-8"},
      {"broken JSON", "POST", "/api/v1/numbers", "[\"张三\",", 400, "not valid JSON"},
      {"lone surrogate", "POST", "/api/v1/numbers", R"(["\ud800"])", 400, "not valid JSON"},
      {"not an array", "POST", "/api/v1/numbers", R"({"name":"张三"})", 400, "JSON array of names"},
      {"a number item", "POST", "/api/v1/numbers", R"(["张三",5])", 400, "item 2: expected a name"},
      {"nested item", "POST", "/api/v1/numbers", R"([["张三"]])", 400, "item 1: expected a name"},
      {"item without name", "POST", "/api/v1/numbers", R"([{"reading":"zeng1"}])", 400,
       "item 1: missing \"name\""},
      {"name not a string", "POST", "/api/v1/numbers", R"([{"name":["张三"]}])", 400,
       "item 1: \"name\" must be"},
      {"unlisted reading in a batch", "POST", "/api/v1/numbers", R"(["张三",{"name":"曾国","reading":"x"}])",
       400, "item 2: “x” is not a reading"},
      {"too many names", "POST", "/api/v1/numbers", R"(["a","b","c","d"])", 413, "too many names: at most 3"},
      {"body over the limit", "POST", "/api/v1/numbers", "[\"" + std::string(5000, 'a') + "\"]", 413,
       "too large"},
      {"unknown path", "GET", "/api/v1/nothing", "", 404, "not found"},
      {"a path outside the page", "GET", "/../chinaword.txt", "", 404, ""},
  };
  for (const auto& c : cases) {
    const auto lo_res = std::string(c.method) == "GET" ? lo_client.Get(c.target)
                                                       : lo_client.Post(c.target, c.body, "application/json");
    ASSERT_TRUE(lo_res) << c.what;
    EXPECT_EQ(lo_res->status, c.status) << c.what << ": " << lo_res->body;
    const json lo_body = json::parse(lo_res->body, nullptr, false);
    ASSERT_TRUE(lo_body.is_object()) << c.what << ": " << lo_res->body;
    EXPECT_NE(lo_body.value("error", std::string()).find(c.error), std::string::npos)
        << c.what << ": " << lo_res->body;
  }
  // The refusal of a reading names the surname's readings, so that the client can pick one.
  const json lo_refused = json::parse(lo_client.Get(query({"曾国", "zhang1"}))->body);
  EXPECT_EQ(lo_refused["readings"], json::array({"ceng2", "zeng1"}));
}

// A name too long to number is refused, not cut down to another name.
TEST_F(http_server_test, a_name_over_the_length_limit_is_refused) {
  start();
  std::string ls_name;
  for (std::size_t i = 0; i <= zzh::batch_length_limit; ++i) ls_name += "张";
  const auto lo_res = client().Post("/api/v1/numbers", json::array({ls_name}).dump(), "application/json");
  ASSERT_TRUE(lo_res);
  EXPECT_EQ(lo_res->status, 400);
  EXPECT_NE(lo_res->body.find("more than 1000 Chinese characters"), std::string::npos) << lo_res->body;
}

// Many threads at once, each over its own connections, single names and batches: every answer is
// the one a single session gives (run under ThreadSanitizer as well).
TEST_F(http_server_test, threads_at_once_give_the_single_threaded_answers) {
  start();
  const auto& lo_requests = zzh::test::sample_requests();
  const auto lo_model = m_folder.model_answers(lo_requests);
  std::atomic<int> li_wrong{0}, li_failed{0};
  std::vector<std::thread> lo_threads;
  for (int t = 0; t < 16; ++t) {
    lo_threads.emplace_back([&, t] {
      auto lo_client = client();
      for (int round = 0; round < 20; ++round) {
        const auto& r = lo_requests[(t + round) % lo_requests.size()];
        const auto lo_res = lo_client.Get(query(r));
        if (!lo_res || lo_res->status != 200)
          ++li_failed;
        else if (lo_res->body != lo_model.at({r.name, r.reading}))
          ++li_wrong;
        const auto lo_batch = lo_client.Post("/api/v1/numbers", batch_body(lo_requests), "application/json");
        if (!lo_batch || lo_batch->status != 200) {
          ++li_failed;
          continue;
        }
        const json lo_answers = json::parse(lo_batch->body);
        for (std::size_t i = 0; i < lo_requests.size(); ++i)
          if (lo_answers[i].dump() != lo_model.at({lo_requests[i].name, lo_requests[i].reading})) ++li_wrong;
      }
    });
  }
  for (auto& lo_thread : lo_threads) lo_thread.join();
  EXPECT_EQ(li_failed, 0);
  EXPECT_EQ(li_wrong, 0);
}

// Tables swapped back and forth while clients keep asking: no request fails, each answer is one of
// the two tables' whole answers (never a mix), and after a reload new requests see the new table.
TEST_F(http_server_test, reload_during_load_loses_no_request) {
  start();
  const std::vector<name_request> lo_requests = {{"张三", ""}, {"张明", ""}, {"欧阳修", ""}};
  const auto lo_old = m_folder.model_answers(lo_requests);
  m_folder.write_moved_table();
  const auto lo_new = m_folder.model_answers(lo_requests);
  m_folder.write_original_table();
  ASSERT_NE(lo_old.at({"张三", ""}), lo_new.at({"张三", ""}));

  std::atomic<bool> lb_done{false};
  std::atomic<int> li_failed{0}, li_wrong{0}, li_answers{0};
  std::vector<std::thread> lo_clients;
  for (int t = 0; t < 8; ++t) {
    lo_clients.emplace_back([&, t] {
      auto lo_client = client();
      for (int i = 0; !lb_done && i < 100000; ++i) {
        const auto& r = lo_requests[(t + i) % lo_requests.size()];
        const auto lo_res = lo_client.Get(query(r));
        ++li_answers;
        if (!lo_res || lo_res->status != 200)
          ++li_failed;
        else if (lo_res->body != lo_old.at({r.name, r.reading}) &&
                 lo_res->body != lo_new.at({r.name, r.reading}))
          ++li_wrong;
      }
    });
  }
  for (int li_swap = 0; li_swap < 10; ++li_swap) {
    if (li_swap % 2 == 0)
      m_folder.write_moved_table();
    else
      m_folder.write_original_table();
    ASSERT_TRUE(m_server->reload().ok);
    const auto& lo_want = li_swap % 2 == 0 ? lo_new : lo_old;
    EXPECT_EQ(client().Get(query({"张三", ""}))->body, lo_want.at({"张三", ""})) << li_swap;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  lb_done = true;
  for (auto& lo_thread : lo_clients) lo_thread.join();
  EXPECT_GT(li_answers, 0);
  EXPECT_EQ(li_failed, 0);
  EXPECT_EQ(li_wrong, 0);
}

TEST_F(http_server_test, a_table_that_does_not_load_leaves_the_old_one_serving) {
  start();
  const auto lo_before = client().Get(query({"张三", ""}))->body;
  std::filesystem::remove(m_folder.path() / "wincon.dll");
  const auto lo_outcome = m_server->reload();
  EXPECT_FALSE(lo_outcome.ok);
  EXPECT_NE(lo_outcome.messages.find("没有找到wincon.dll"), std::string::npos) << lo_outcome.messages;
  EXPECT_EQ(client().Get(query({"张三", ""}))->body, lo_before);
  // The same through the route, which says why.
  const auto lo_res = client().Post("/api/v1/reload", "", "application/json");
  ASSERT_TRUE(lo_res);
  EXPECT_EQ(lo_res->status, 500);
  EXPECT_NE(lo_res->body.find("the old ones still serve"), std::string::npos) << lo_res->body;
}

TEST_F(http_server_test, reload_route_only_from_this_machine_and_not_through_a_proxy) {
  start();
  auto lo_client = client();
  m_folder.write_moved_table();
  const auto lo_proxied =
      lo_client.Post("/api/v1/reload", {{"X-Forwarded-For", "192.0.2.7"}}, "", "application/json");
  ASSERT_TRUE(lo_proxied);
  EXPECT_EQ(lo_proxied->status, 403);
  EXPECT_EQ(json::parse(lo_client.Get(query({"张三", ""}))->body)["number"], "Z730");
  const auto lo_local = lo_client.Post("/api/v1/reload", "", "application/json");
  ASSERT_TRUE(lo_local);
  EXPECT_EQ(lo_local->status, 200) << lo_local->body;
  EXPECT_EQ(json::parse(lo_local->body)["table"]["rows"], 9);
  EXPECT_EQ(json::parse(lo_client.Get(query({"张三", ""}))->body)["number"], "Z740");
}

// Idle and slow connections are closed after the timeout, while an ordinary client keeps getting
// its answers meanwhile.
TEST_F(http_server_test, idle_and_slow_clients_are_cut_off_while_others_are_served) {
  zzh::serve::serve_options lo_options;
  lo_options.timeout_seconds = 1;
  start(lo_options);
  std::vector<int> lo_sockets;
  for (int i = 0; i < 200; ++i) {
    const int li_fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(li_fd, 0);
    sockaddr_in lo_addr{};
    lo_addr.sin_family = AF_INET;
    lo_addr.sin_port = htons(static_cast<std::uint16_t>(m_port));
    lo_addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(li_fd, reinterpret_cast<sockaddr*>(&lo_addr), sizeof lo_addr), 0);
    // Half send nothing at all; the others start a request and never finish it.
    if (i % 2 == 1) {
      ASSERT_GT(send(li_fd, "GET /api/v1/number?name=x HTTP/1.1\r\nHo", 38, 0), 0);
    }
    lo_sockets.push_back(li_fd);
  }
  auto lo_client = client();
  for (int i = 0; i < 20; ++i) {
    const auto lo_res = lo_client.Get(query({"张三", ""}));
    ASSERT_TRUE(lo_res) << i;
    EXPECT_EQ(json::parse(lo_res->body)["number"], "Z730");
  }
  // Every idle connection ends (the server closes it) within a few timeouts.
  const auto lo_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int li_closed = 0;
  for (const int li_fd : lo_sockets) {
    char lc_buffer[4096];
    for (;;) {
      const auto ll_left = std::chrono::duration_cast<std::chrono::milliseconds>(
          lo_deadline - std::chrono::steady_clock::now());
      pollfd lo_poll{li_fd, POLLIN, 0};
      if (ll_left.count() <= 0 || poll(&lo_poll, 1, static_cast<int>(ll_left.count())) <= 0) break;
      const auto ll_read = recv(li_fd, lc_buffer, sizeof lc_buffer, 0);
      if (ll_read <= 0) {
        ++li_closed;
        break;
      }
    }
    close(li_fd);
  }
  EXPECT_EQ(li_closed, 200);
}

TEST_F(http_server_test, browsers_of_allowed_origins_may_call_the_api) {
  zzh::serve::serve_options lo_options;
  lo_options.allowed_origins = {"https://opac.example.org"};
  start(lo_options);
  auto lo_client = client();
  const auto lo_allowed = lo_client.Get(query({"张三", ""}), {{"Origin", "https://opac.example.org"}});
  ASSERT_TRUE(lo_allowed);
  EXPECT_EQ(lo_allowed->get_header_value("Access-Control-Allow-Origin"), "https://opac.example.org");
  const auto lo_other = lo_client.Get(query({"张三", ""}), {{"Origin", "https://elsewhere.example"}});
  ASSERT_TRUE(lo_other);
  EXPECT_FALSE(lo_other->has_header("Access-Control-Allow-Origin"));
  const auto lo_preflight = lo_client.Options(
      "/api/v1/numbers", {{"Origin", "https://opac.example.org"}, {"Access-Control-Request-Method", "POST"}});
  ASSERT_TRUE(lo_preflight);
  EXPECT_EQ(lo_preflight->status, 204);
  EXPECT_NE(lo_preflight->get_header_value("Access-Control-Allow-Methods").find("POST"), std::string::npos);
}

TEST_F(http_server_test, health_info_openapi_and_the_form) {
  start();
  auto lo_client = client();
  EXPECT_EQ(json::parse(lo_client.Get("/api/v1/health")->body)["status"], "ok");
  const json lo_info = json::parse(lo_client.Get("/api/v1/info")->body);
  EXPECT_FALSE(lo_info["version"].get<std::string>().empty());
  EXPECT_EQ(lo_info["table"]["file"], "wincon.dll");
  EXPECT_EQ(lo_info["table"]["rows"], 9);
  const json lo_openapi = json::parse(lo_client.Get("/api/v1/openapi.json")->body);
  for (const char* ls_path : {"/api/v1/number", "/api/v1/numbers", "/api/v1/health", "/api/v1/info"})
    EXPECT_TRUE(lo_openapi["paths"].contains(ls_path)) << ls_path;
  const auto lo_form = lo_client.Get("/");
  ASSERT_TRUE(lo_form);
  EXPECT_EQ(lo_form->status, 200);
  EXPECT_NE(lo_form->body.find("api/v1/number"), std::string::npos);
}

TEST_F(http_server_test, serves_the_built_page_from_memory) {
  zzh::test::temp_dir lo_page;
  zzh::serve::serve_options lo_options;
  lo_options.page_file = lo_page.write("zzh.html", "<title>page</title>");
  start(lo_options);
  // Only start-up reads the file: what is written to it later is not served.
  lo_page.write("zzh.html", "changed");
  auto lo_client = client();
  for (const char* ls_path : {"/", "/zzh.html"}) {
    const auto lo_res = lo_client.Get(ls_path);
    ASSERT_TRUE(lo_res) << ls_path;
    EXPECT_EQ(lo_res->body, "<title>page</title>") << ls_path;
    EXPECT_EQ(lo_res->get_header_value("Content-Type"), "text/html; charset=utf-8");
  }
  EXPECT_EQ(lo_client.Get("/chinaword.txt")->status, 404);
}

}  // namespace
