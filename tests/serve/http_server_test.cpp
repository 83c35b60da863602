// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The service's API against a real server on a loopback port that the system picks, asked by real
// HTTP clients: answers, errors, many threads at once, reloads under load, idle clients, origins
// and the page.

#include "engine/table_loading.h"
#include "serve/http_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "data/table_manifest.h"
#include "tests/serve/serve_fixture.h"
#include "util/sha256.h"

namespace {

using nlohmann::json;
using zzh::serve::name_request;

// Starts the HTTP service inside the test process and checks what clients receive, through httplib
// for ordinary calls and through raw sockets where the bytes on the wire matter. start() loads the
// tables from m_folder, binds the server and runs it on m_thread; client() then connects to
// m_port, and TearDown() stops the server and joins the thread. The reload tests rewrite the files
// in m_folder while the server runs and use the number of 张三, Z730 in the original table and Z740
// in the moved one, to tell which table is serving.
class http_server_test : public ::testing::Test {
 protected:
  // Each test calls this itself, after setting its options; host and port are overwritten here
  // whatever the caller chose. An ASSERT that fails in here leaves only start(), not the test that
  // called it.
  void start(zzh::serve::serve_options options = {}) {
    options.host = "127.0.0.1";
    options.port = 0;
    m_tables = std::make_unique<zzh::serve::served_tables>(m_folder.files());
    ASSERT_TRUE(m_tables->reload().ok);
    m_server = std::make_unique<zzh::serve::http_server>(*m_tables, options);
    // Port 0 lets the system choose, so the real port is known only from bind(). It must be stored
    // before run() takes over the new thread, because client() reads it.
    m_port = m_server->bind();
    ASSERT_GT(m_port, 0);
    m_thread = std::thread([this] { m_served = m_server->run(); });
  }
  // stop() comes before join(), since the thread ends only when run() returns, and m_served is
  // read after the join, when run() has stored its result. The null and joinable checks let a test
  // call this by hand and gtest call it again, and let it pass when no server was made.
  void TearDown() override {
    if (m_server) m_server->stop();
    if (m_thread.joinable()) m_thread.join();
    EXPECT_TRUE(!m_server || m_served);
  }
  // Each call makes a new client with a connection of its own. The timeouts turn a server that
  // hangs into an empty result, which the tests' checks on res report, instead of a test run that
  // stands still.
  httplib::Client client() const {
    httplib::Client http("127.0.0.1", m_port);
    http.set_connection_timeout(5);
    http.set_read_timeout(10);
    http.set_tcp_nodelay(true);
    return http;
  }
  // An empty reading leaves the parameter out, so the request asks for the name alone.
  static std::string query(const name_request& request) {
    std::string path = "/api/v1/number?name=" + httplib::detail::encode_query_param(request.name);
    if (!request.reading.empty())
      path += "&reading=" + httplib::detail::encode_query_param(request.reading);
    return path;
  }
  // Mixes the two item forms the batch route takes: a plain string for a name without a reading,
  // an object with both keys for a name with one.
  static std::string batch_body(const std::vector<name_request>& requests) {
    json body = json::array();
    for (const auto& r : requests) {
      if (r.reading.empty())
        body.push_back(r.name);
      else
        body.push_back({{"name", r.name}, {"reading", r.reading}});
    }
    return body.dump();
  }

  // Members are destroyed in reverse order, so the server goes before the tables it was built on,
  // and the tables before the folder their files came from.
  zzh::test::served_folder m_folder;
  std::unique_ptr<zzh::serve::served_tables> m_tables;
  std::unique_ptr<zzh::serve::http_server> m_server;
  std::thread m_thread;
  // Written by the server's thread and read by the test's thread.
  std::atomic<bool> m_served{false};
  int m_port = -1;
};

TEST_F(http_server_test, numbers_a_name_with_its_process_and_readings) {
  start();
  auto http = client();
  const struct {
    const char* name;
    const char* reading;
    const char* number;
    std::vector<std::string> readings;
    const char* taken = "";  // the reading the answer says the number was made with
  } cases[] = {
      {"张三", "", "Z730", {}},
      {"欧阳修", "", "O320", {}},
      {"仉三", "", "Z730.91", {}},
      {"abc", "", "", {}},
      {"曾国", "", "C100", {"ceng2", "zeng1"}, "ceng2"},  // polyphonic: the first reading, and both listed
      {"曾国", "ceng2", "C100", {"ceng2", "zeng1"}, "ceng2"},
  };
  // A name that cannot be numbered, such as abc, is still a good request: status 200 with an empty
  // number. readings and reading are filled only for the polyphonic surname; for the other names
  // both are empty.
  for (const auto& c : cases) {
    const auto res = http.Get(query({c.name, c.reading}));
    ASSERT_TRUE(res) << c.name;
    EXPECT_EQ(res->status, 200) << c.name;
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json") << c.name;
    const json answer = json::parse(res->body);
    EXPECT_EQ(answer["name"], c.name);
    EXPECT_EQ(answer["number"], c.number) << c.name << " " << c.reading;
    EXPECT_EQ(answer["readings"].get<std::vector<std::string>>(), c.readings) << c.name;
    EXPECT_EQ(answer["reading"], c.taken) << c.name;
    EXPECT_NE(answer["process"].get<std::string>().find("结果为："), std::string::npos) << c.name;
  }
  // The other reading gives the surname's number under it, and the process says it was chosen.
  const json zeng = json::parse(http.Get(query({"曾国", "zeng1"}))->body);
  // The number's letter follows the reading: ceng2 gives C100, zeng1 a number that begins with Z6.
  EXPECT_EQ(zeng["number"].get<std::string>().substr(0, 2), "Z6");
  EXPECT_NE(zeng["process"].get<std::string>().find("并选择读音！"), std::string::npos);
  // A reading names the surname's as a batch's reading hint does: any case, tone optional.
  for (const char* reading : {"ZENG1", "zeng"})
    EXPECT_EQ(json::parse(http.Get(query({"曾国", reading}))->body), zeng) << reading;
}

TEST_F(http_server_test, a_batch_answers_each_name_in_order_as_one_name_would_be) {
  start();
  auto http = client();
  // Every sample twice, in reverse the second time, so that order cannot come out right by chance.
  std::vector<name_request> requests = zzh::test::sample_requests();
  requests.insert(requests.end(), requests.rbegin(), requests.rend());
  const auto res = http.Post("/api/v1/numbers", batch_body(requests), "application/json");
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200) << res->body;
  const json answers = json::parse(res->body);
  // Checked before the loop, which indexes answers by the position of the request.
  ASSERT_EQ(answers.size(), requests.size());
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const auto one = http.Get(query(requests[i]));
    ASSERT_TRUE(one);
    EXPECT_EQ(answers[i], json::parse(one->body)) << i << " " << requests[i].name;
  }
  // An empty batch is valid and gives an empty array, not an error.
  EXPECT_EQ(http.Post("/api/v1/numbers", "[]", "application/json")->body, "[]");
}

TEST_F(http_server_test, bad_requests_get_a_json_error_and_a_4xx_status) {
  zzh::serve::serve_options options;
  // Small limits let short inputs cross them: four names pass the limit of 3, and the body with
  // 5000 letters is 5004 bytes long with its brackets and quotes, over 4096.
  options.max_names = 3;
  options.max_body = 4096;
  start(options);
  auto http = client();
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
      {"a name without quotes", "POST", "/api/v1/numbers", "[张三]", 400, "not valid JSON"},
      {"a broken escape before a name", "POST", "/api/v1/numbers", R"(["\u000张"])", 400, "not valid JSON"},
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
    const auto res = std::string(c.method) == "GET" ? http.Get(c.target)
                                                       : http.Post(c.target, c.body, "application/json");
    ASSERT_TRUE(res) << c.what;
    EXPECT_EQ(res->status, c.status) << c.what << ": " << res->body;
    // With exceptions turned off, a body that is not JSON becomes a discarded value, so
    // is_object() fails with the case's name in the message instead of a throw that ends the test.
    const json body = json::parse(res->body, nullptr, false);
    ASSERT_TRUE(body.is_object()) << c.what << ": " << res->body;
    // An empty expected text is found in every string, so the case of the path outside the page
    // checks only the status and that the error is a JSON object.
    EXPECT_NE(body.value("error", std::string()).find(c.error), std::string::npos)
        << c.what << ": " << res->body;
  }
  // The refusal of a reading names the surname's readings, so that the client can pick one.
  const json refused = json::parse(http.Get(query({"曾国", "zhang1"}))->body);
  EXPECT_EQ(refused["readings"], json::array({"ceng2", "zeng1"}));
}

// A name too long to number is refused, not cut down to another name.
TEST_F(http_server_test, a_name_over_the_length_limit_is_refused) {
  start();
  std::string name;
  // The <= makes the name one character longer than the limit, the shortest name that must be
  // refused.
  for (std::size_t i = 0; i <= zzh::batch_length_limit; ++i) name += "张";
  const auto res = client().Post("/api/v1/numbers", json::array({name}).dump(), "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 400);
  EXPECT_NE(res->body.find("more than 1000 Chinese characters"), std::string::npos) << res->body;
}

// So is one far too long as typed, however short preparation would leave it.
TEST_F(http_server_test, a_name_over_the_typed_limit_is_refused) {
  zzh::serve::serve_options big_bodies;
  big_bodies.max_body = 4u << 20;
  start(big_bodies);
  const auto typed = client().Post("/api/v1/numbers", json::array({std::string(zzh::typed_length_limit + 1, 'a') + "张三"}).dump(),
                                   "application/json");
  ASSERT_TRUE(typed);
  EXPECT_EQ(typed->status, 400);
  EXPECT_NE(typed->body.find("the name has more than 1024000 UTF-16 code units as typed and is not numbered"),
            std::string::npos)
      << typed->body.substr(0, 200);
}

// Many threads at once, each over its own connections, single names and batches: every answer is
// the one a single session gives (run under ThreadSanitizer as well).
TEST_F(http_server_test, threads_at_once_give_the_single_threaded_answers) {
  start();
  const auto& requests = zzh::test::sample_requests();
  // Computed once before the threads start and only read by them, so the map needs no lock.
  const auto model = m_folder.model_answers(requests);
  // The threads only count, and the test's own thread judges the totals after the joins.
  std::atomic<int> wrong{0}, failed{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 16; ++t) {
    threads.emplace_back([&, t] {
      auto http = client();
      for (int round = 0; round < 20; ++round) {
        // Adding t starts the threads at different samples, so different names are asked for at
        // the same moment.
        const auto& r = requests[(t + round) % requests.size()];
        const auto res = http.Get(query(r));
        if (!res || res->status != 200)
          ++failed;
        else if (res->body != model.at({r.name, r.reading}))
          ++wrong;
        const auto batch = http.Post("/api/v1/numbers", batch_body(requests), "application/json");
        if (!batch || batch->status != 200) {
          ++failed;
          // Without this the parse below would use a missing answer or an error body.
          continue;
        }
        // Each item is written out again by dump(), with sorted keys and no spaces, and compared
        // as text with the single answer. The match therefore also depends on single answers being
        // written in that form.
        const json answers = json::parse(batch->body);
        for (std::size_t i = 0; i < requests.size(); ++i)
          if (answers[i].dump() != model.at({requests[i].name, requests[i].reading})) ++wrong;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(wrong, 0);
}

// Tables swapped back and forth while clients keep asking: no request fails, each answer is one of
// the two tables' whole answers (never a mix), and after a reload new requests see the new table.
TEST_F(http_server_test, reload_during_load_loses_no_request) {
  start();
  const std::vector<name_request> requests = {{"张三", ""}, {"张明", ""}, {"欧阳修", ""}};
  const auto old = m_folder.model_answers(requests);
  // The moved table lies in the folder only while its answers are computed. The running server
  // keeps the table it loaded, because nothing has called reload() yet.
  m_folder.write_moved_table();
  const auto fresh = m_folder.model_answers(requests);
  m_folder.write_original_table();
  // If both tables gave 张三 the same number, a reload that did nothing would pass unnoticed.
  ASSERT_NE(old.at({"张三", ""}), fresh.at({"张三", ""}));

  std::atomic<bool> done{false};
  std::atomic<int> failed{0}, wrong{0}, answers{0};
  std::vector<std::thread> clients;
  for (int t = 0; t < 8; ++t) {
    clients.emplace_back([&, t] {
      auto http = client();
      // The loop ends when done is set; the count is a second bound in case that takes very long.
      for (int i = 0; !done && i < 100000; ++i) {
        const auto& r = requests[(t + i) % requests.size()];
        const auto res = http.Get(query(r));
        ++answers;
        // Both answers are accepted at any moment, because a client cannot know which side of a
        // swap its request fell on. A body that mixes the tables matches neither and counts as
        // wrong.
        if (!res || res->status != 200)
          ++failed;
        else if (res->body != old.at({r.name, r.reading}) &&
                 res->body != fresh.at({r.name, r.reading}))
          ++wrong;
      }
    });
  }
  for (int swap = 0; swap < 10; ++swap) {
    if (swap % 2 == 0)
      m_folder.write_moved_table();
    else
      m_folder.write_original_table();
    ASSERT_TRUE(m_server->reload().ok);
    // Even swaps install the moved table and odd ones the original, so each of the ten reloads
    // changes the answer.
    const auto& want = swap % 2 == 0 ? fresh : old;
    // Asked on a new connection once reload() has returned, where the old table's answer is no
    // longer accepted.
    EXPECT_EQ(client().Get(query({"张三", ""}))->body, want.at({"张三", ""})) << swap;
    // Gives the clients time to ask under each table before the next swap.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  done = true;
  for (auto& thread : clients) thread.join();
  // Guards against a pass in which the clients asked nothing.
  EXPECT_GT(answers, 0);
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(wrong, 0);
}

TEST_F(http_server_test, a_table_that_does_not_load_leaves_the_old_one_serving) {
  zzh::serve::serve_options options;
  // Only the route at the end needs this; m_server->reload() works without it, as the load test
  // above shows.
  options.allow_reload = true;
  start(options);
  const auto before = client().Get(query({"张三", ""}))->body;
  std::filesystem::remove(m_folder.path() / "wincon.dll");
  const auto outcome = m_server->reload();
  EXPECT_FALSE(outcome.ok);
  EXPECT_NE(outcome.messages.find("没有找到wincon.dll"), std::string::npos) << outcome.messages;
  // The whole body must be the same as before, so the failed load has changed nothing a client can
  // see.
  EXPECT_EQ(client().Get(query({"张三", ""}))->body, before);
  // The same through the route, which says why.
  const auto res = client().Post("/api/v1/reload", "", "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 500);
  EXPECT_NE(res->body.find("the old ones still serve"), std::string::npos) << res->body;
}

// A reload never swaps in a table that was changed since it was installed (its manifest disagrees)
// or a container cut short; the old table keeps serving until a sound one comes.
TEST_F(http_server_test, a_table_its_manifest_disagrees_with_or_cut_short_is_not_swapped_in) {
  zzh::serve::serve_options options;
  options.allow_reload = true;
  start(options);
  const auto before = client().Get(query({"张三", ""}))->body;
  const std::string container = zzh::read_file_bytes(m_folder.path() / "wincon.dll").value_or("");
  const zzh::table_manifest installed{container.size(), zzh::sha256_hex(container), m_tables->current()->author_rows()};
  ASSERT_TRUE(zzh::write_file_bytes(m_folder.path() / "wincon.dll.manifest", zzh::manifest_text(installed)));
  ASSERT_TRUE(m_server->reload().ok);
  m_folder.write_moved_table();
  auto outcome = m_server->reload();
  EXPECT_FALSE(outcome.ok);
  EXPECT_NE(outcome.messages.find("wincon.dll.manifest disagrees with wincon.dll (SHA-256)"), std::string::npos)
      << outcome.messages;
  EXPECT_EQ(client().Get(query({"张三", ""}))->body, before);
  // The reload route says the same.
  const auto refused = client().Post("/api/v1/reload", "", "application/json");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 500);
  EXPECT_NE(refused->body.find("wincon.dll.manifest disagrees with wincon.dll (SHA-256)"), std::string::npos)
      << refused->body;

  std::filesystem::remove(m_folder.path() / "wincon.dll.manifest");
  // Cut inside its last row, and exactly at the end of the row before it.
  const std::u16string plain = zzh::open_container(container).value_or(u"");
  const std::size_t last_row = plain.size() - (plain.rfind(u'\n', plain.size() - 2) + 1);
  for (const std::size_t cut : {std::size_t{4}, 2 * last_row}) {
    ASSERT_TRUE(zzh::write_file_bytes(m_folder.path() / "wincon.dll", container.substr(0, container.size() - cut)));
    outcome = m_server->reload();
    EXPECT_FALSE(outcome.ok) << cut;
    EXPECT_EQ(client().Get(query({"张三", ""}))->body, before) << cut;
  }

  m_folder.write_moved_table();
  EXPECT_TRUE(m_server->reload().ok);
  EXPECT_NE(client().Get(query({"张三", ""}))->body, before);
}

TEST_F(http_server_test, reload_route_only_from_this_machine_and_not_through_a_proxy) {
  zzh::serve::serve_options options;
  options.allow_reload = true;
  start(options);
  auto http = client();
  // The new table is on disk before the first request, so a refusal that reloaded all the same
  // would show as Z740 at once.
  m_folder.write_moved_table();
  const auto proxied =
      http.Post("/api/v1/reload", {{"X-Forwarded-For", "192.0.2.7"}}, "", "application/json");
  ASSERT_TRUE(proxied);
  EXPECT_EQ(proxied->status, 403);
  EXPECT_EQ(json::parse(http.Get(query({"张三", ""}))->body)["number"], "Z730");
  const auto local = http.Post("/api/v1/reload", "", "application/json");
  ASSERT_TRUE(local);
  EXPECT_EQ(local->status, 200) << local->body;
  // The answer to a reload reports the table now in use, here by its row count.
  EXPECT_EQ(json::parse(local->body)["table"]["rows"], 9);
  EXPECT_EQ(json::parse(http.Get(query({"张三", ""}))->body)["number"], "Z740");
}

// Idle and slow connections are closed after the timeout, while an ordinary client keeps getting
// its answers meanwhile.
TEST_F(http_server_test, idle_and_slow_clients_are_cut_off_while_others_are_served) {
  zzh::serve::serve_options options;
  options.timeout_seconds = 1;
  start(options);
  std::vector<int> sockets;
  for (int i = 0; i < 200; ++i) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(m_port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Half send nothing at all; the others start a request and never finish it.
    if (i % 2 == 1) {
      // 38 is the length of the text without its terminating zero: 36 bytes for the request line
      // with its line end and 2 for the start of a header name.
      ASSERT_GT(send(fd, "GET /api/v1/number?name=x HTTP/1.1\r\nHo", 38, 0), 0);
    }
    sockets.push_back(fd);
  }
  auto http = client();
  // Asked while the 200 connections are still held open on this side, so a server that they kept
  // busy would fail here.
  for (int i = 0; i < 20; ++i) {
    const auto res = http.Get(query({"张三", ""}));
    ASSERT_TRUE(res) << i;
    EXPECT_EQ(json::parse(res->body)["number"], "Z730");
  }
  // Every idle connection ends (the server closes it) within a few timeouts.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int closed = 0;
  for (const int fd : sockets) {
    char buffer[4096];
    // The server may send something before it closes, so the loop reads on until recv returns 0 or
    // an error. A socket that reaches the deadline leaves without being counted.
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd poll_fd{fd, POLLIN, 0};
      if (left.count() <= 0 || poll(&poll_fd, 1, static_cast<int>(left.count())) <= 0) break;
      const auto read = recv(fd, buffer, sizeof buffer, 0);
      if (read <= 0) {
        ++closed;
        break;
      }
    }
    close(fd);
  }
  EXPECT_EQ(closed, 200);
}

TEST_F(http_server_test, browsers_of_allowed_origins_may_call_the_api) {
  zzh::serve::serve_options options;
  options.allowed_origins = {"https://opac.example.org"};
  start(options);
  auto http = client();
  const auto allowed = http.Get(query({"张三", ""}), {{"Origin", "https://opac.example.org"}});
  ASSERT_TRUE(allowed);
  // The browser, not the server, enforces the rule: it hands the answer to the page only if this
  // header names the page's origin. The foreign origin below therefore gets an answer without the
  // header.
  EXPECT_EQ(allowed->get_header_value("Access-Control-Allow-Origin"), "https://opac.example.org");
  const auto other = http.Get(query({"张三", ""}), {{"Origin", "https://elsewhere.example"}});
  ASSERT_TRUE(other);
  EXPECT_FALSE(other->has_header("Access-Control-Allow-Origin"));
  // A browser sends this OPTIONS request by itself before a cross-origin POST with a JSON body,
  // and makes the POST only if the answer allows the method.
  const auto preflight = http.Options(
      "/api/v1/numbers", {{"Origin", "https://opac.example.org"}, {"Access-Control-Request-Method", "POST"}});
  ASSERT_TRUE(preflight);
  EXPECT_EQ(preflight->status, 204);
  EXPECT_NE(preflight->get_header_value("Access-Control-Allow-Methods").find("POST"), std::string::npos);
}

TEST_F(http_server_test, health_info_openapi_and_the_form) {
  start();
  auto http = client();
  EXPECT_EQ(json::parse(http.Get("/api/v1/health")->body)["status"], "ok");
  const json info = json::parse(http.Get("/api/v1/info")->body);
  EXPECT_FALSE(info["version"].get<std::string>().empty());
  EXPECT_EQ(info["table"]["file"], "wincon.dll");
  EXPECT_EQ(info["table"]["rows"], 9);
  const json openapi = json::parse(http.Get("/api/v1/openapi.json")->body);
  for (const char* path : {"/api/v1/number", "/api/v1/numbers", "/api/v1/health", "/api/v1/info"})
    EXPECT_TRUE(openapi["paths"].contains(path)) << path;
  // No page file is set here, so "/" gives the service's own form, which must point to the number
  // route.
  const auto form = http.Get("/");
  ASSERT_TRUE(form);
  EXPECT_EQ(form->status, 200);
  EXPECT_NE(form->body.find("api/v1/number"), std::string::npos);
}

TEST_F(http_server_test, serves_the_built_page_from_memory) {
  zzh::test::temp_dir page;
  zzh::serve::serve_options options;
  options.page_file = page.write("zzh.html", "<title>page</title>");
  start(options);
  // Only start-up reads the file: what is written to it later is not served.
  page.write("zzh.html", "changed");
  auto http = client();
  // The page answers under "/" and under its own file name.
  for (const char* path : {"/", "/zzh.html"}) {
    const auto res = http.Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->body, "<title>page</title>") << path;
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=utf-8");
  }
  // Setting a page opens no way to other files by name.
  EXPECT_EQ(http.Get("/chinaword.txt")->status, 404);
}

}  // namespace

namespace {

using namespace std::chrono_literals;

// Each entry in fields must end with its own "\r\n", because the one added here is the blank line
// that closes the header. No length is added, so a caller can declare one that does not fit the
// body.
std::string request_with(const std::string& fields, const std::string& body = "") {
  return "POST /api/v1/numbers HTTP/1.1\r\nHost: zzh\r\nContent-Type: application/json\r\n" + fields +
         "\r\n" + body;
}

// Cuts the body into pieces of chunk bytes, writes each size in hexadecimal and ends with the zero
// chunk. A body of 22 bytes cut by 8 gives the sizes 8, 8 and 6; pieces of 100 bytes are announced
// as 64. chunk must be above 0, or the loop does not advance.
std::string chunked(const std::string& body, std::size_t chunk) {
  std::string text;
  for (std::size_t at = 0; at < body.size(); at += chunk) {
    const std::string part = body.substr(at, chunk);
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", part.size());
    text += size + part + "\r\n";
  }
  return text + "0\r\n\r\n";
}

// Requests that a lax parser reads in another way than a proxy would, or that grow without bound:
// each is refused with its status, and the connection closed (nothing after the refusal) unless the
// request was read whole.
TEST_F(http_server_test, hostile_requests_are_refused_and_the_connection_closed) {
  zzh::serve::serve_options options;
  options.max_body = 4096;
  // One mebibyte, little enough for the answer to a single long name to exceed it in the 503 case
  // below.
  options.memory_budget = 1u << 20;
  start(options);
  std::string many_fields;
  // Each line is only about 514 bytes long, but the hundred together come to some 51 KB, so it is
  // the total that is refused; the case with one long line tests the other limit.
  for (int i = 0; i < 100; ++i)
    many_fields += "X-Field-" + std::to_string(i) + ": " + std::string(500, 'a') + "\r\n";
  const std::string names = R"(["张三","欧阳修"])";
  // 6007 bytes in all, over the limit of 4096 although each chunk of 100 is far below it. Sent
  // with a Content-Length of 1000000, it is refused on the declared length, since that many bytes
  // do not arrive.
  const std::string long_names = "[\"" + std::string(3000, 'a') + "\",\"" + std::string(3000, 'b') + "\"]";
  std::string long_name;
  for (int i = 0; i < 400; ++i) long_name += "张";
  const struct {
    const char* what;
    std::string request;
    int status;
  } cases[] = {
      {"header fields over the limit together",
       "GET /api/v1/health HTTP/1.1\r\nHost: zzh\r\n" + many_fields + "\r\n", 431},
      {"one header line over the limit",
       "GET /api/v1/health HTTP/1.1\r\nX-Long: " + std::string(20000, 'a') + "\r\n\r\n", 431},
      {"two Content-Length fields", request_with("Content-Length: 2\r\nContent-Length: 26\r\n", names), 400},
      {"a Content-Length that is not a number", request_with("Content-Length: 2x\r\n", names), 400},
      {"a length beside chunked",
       request_with("Content-Length: 26\r\nTransfer-Encoding: chunked\r\n", chunked(names, 8)), 400},
      {"a transfer coding other than chunked", request_with("Transfer-Encoding: gzip\r\n", names), 501},
      {"chunked after another coding",
       request_with("Transfer-Encoding: gzip, chunked\r\n", chunked(names, 8)), 501},
      {"a chunked body over the limit in small chunks",
       request_with("Transfer-Encoding: chunked\r\n", chunked(long_names, 100)), 413},
      {"a Content-Length over the limit", request_with("Content-Length: 1000000\r\n", long_names), 413},
      {"HTTP/2.0 in the request line", "GET /api/v1/health HTTP/2.0\r\nHost: zzh\r\n\r\n", 505},
  };
  for (const auto& c : cases) {
    // A second request behind the first: it must not be answered once the first is refused.
    const std::string received =
        zzh::test::exchange(m_port, {c.request + "GET /api/v1/health HTTP/1.1\r\nHost: zzh\r\n\r\n"});
    // The list must hold exactly one status; an answer to the request behind would add a 200.
    EXPECT_EQ(zzh::test::statuses(received), std::vector<int>{c.status}) << c.what << ":\n"
                                                                         << received.substr(0, 300);
    EXPECT_NE(received.find("{\"error\":"), std::string::npos) << c.what;
  }
  // A name whose answer the memory left cannot hold now is asked to come again; read whole, its
  // connection goes on.
  const std::string busy = zzh::test::exchange(
      m_port, {"GET /api/v1/number?name=" + httplib::detail::encode_query_param(long_name) +
               " HTTP/1.1\r\nHost: zzh\r\n\r\nGET /api/v1/health HTTP/1.1\r\nHost: zzh\r\nConnection: "
               "close\r\n\r\n"});
  // Two statuses this time: the refused request had no body left to read, so the server knows
  // where the next one begins and can answer it.
  EXPECT_EQ(zzh::test::statuses(busy), (std::vector<int>{503, 200})) << busy;
  EXPECT_NE(busy.find("Retry-After: 1"), std::string::npos) << busy;
  // The service still answers afterwards.
  EXPECT_EQ(json::parse(client().Get(query({"张三", ""}))->body)["number"], "Z730");
}

// A batch within the body limit whose answer would grow to gigabytes is refused before any name is
// numbered.
TEST_F(http_server_test, a_batch_whose_answer_would_be_too_large_is_refused) {
  start();
  std::string name;
  // 1000 characters are still within the limit for one name. A hundred such names make a body of
  // about 300 KB, so only the size of the answer is left as the reason to refuse.
  for (int i = 0; i < 1000; ++i) name += "张";
  const auto res =
      client().Post("/api/v1/numbers", json(std::vector<std::string>(100, name)).dump(), "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 413);
  EXPECT_NE(res->body.find("the answer would be too large"), std::string::npos) << res->body;
}

TEST_F(http_server_test, pipelined_requests_are_answered_in_order) {
  start();
  // The three requests go out in one piece. Content-Length 13 counts bytes, 9 for the three
  // characters and 4 for brackets and quotes, and marks where the GET behind the body begins.
  const std::string received = zzh::test::exchange(
      m_port, {"GET " + query({"张三", ""}) +
               " HTTP/1.1\r\nHost: zzh\r\n\r\n"
               "POST /api/v1/numbers HTTP/1.1\r\nHost: zzh\r\nContent-Length: 13\r\n\r\n[\"欧阳修\"]"
               "GET /api/v1/health HTTP/1.1\r\nHost: zzh\r\nConnection: close\r\n\r\n"});
  EXPECT_EQ(zzh::test::statuses(received), (std::vector<int>{200, 200, 200})) << received;
  const auto zhang = received.find("Z730");
  const auto ouyang = received.find("O320");
  const auto health = received.find("{\"status\":\"ok\"}");
  // find() gives npos, the largest value, for a missing text. The first two comparisons therefore
  // fail if Z730 or O320 is absent, and only the last text needs its own check.
  EXPECT_TRUE(zhang < ouyang && ouyang < health && health != std::string::npos) << received;
}

// The deadline runs from a request's first byte: a client that sends a header line every 200 ms is
// cut off with 408 after a second, not kept as long as it keeps sending.
TEST_F(http_server_test, a_request_must_arrive_whole_within_the_timeout_from_its_first_byte) {
  zzh::serve::serve_options options;
  options.timeout_seconds = 1;
  start(options);
  std::vector<std::string> lines = {"GET /api/v1/health HTTP/1.1\r\n"};
  for (int i = 0; i < 25; ++i) lines.push_back("X-Line-" + std::to_string(i) + ": a\r\n");
  lines.push_back("\r\n");
  // Sending all 27 pieces takes over five seconds, yet each pause is shorter than the timeout. A
  // timer that restarted with every piece would let the request through with 200.
  const std::string received = zzh::test::exchange(m_port, lines, 200ms);
  EXPECT_EQ(zzh::test::statuses(received), std::vector<int>{408}) << received;
}

// Idle connections wait in the reactor: they hold no thread of their own.
TEST_F(http_server_test, idle_connections_hold_no_thread) {
  start();
  // Reads the thread count of the whole process from Linux's /proc, which includes the server
  // because it runs inside the test.
  const auto threads = [] {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
    return -1;
  };
  // Keeps the clients alive, since destroying one would close its connection.
  std::vector<httplib::Client> idle;
  for (int i = 0; i < 300; ++i) {
    idle.push_back(client());
    idle.back().set_keep_alive(true);
    // One complete request opens the connection, which keep-alive then leaves open and idle.
    ASSERT_TRUE(idle.back().Get("/api/v1/health")) << i;
  }
  // A thread for each connection would give more than 300; 40 leaves room for the server's own
  // threads and the test's.
  EXPECT_LT(threads(), 40);
}

TEST_F(http_server_test, reload_route_is_off_unless_allowed_and_refused_through_any_proxy) {
  {
    // Started with default options, under which the route refuses even a call from this machine
    // and names the option that turns it on.
    start();
    m_folder.write_moved_table();
    const auto res = client().Post("/api/v1/reload", "", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 403);
    EXPECT_NE(res->body.find("--allow-reload"), std::string::npos) << res->body;
    EXPECT_EQ(json::parse(client().Get(query({"张三", ""}))->body)["number"], "Z730");
    // start() is about to assign m_thread again, and assigning to a thread that is still joinable
    // ends the program.
    TearDown();
    // start() replaces m_tables before m_server, so the old server has to go first, while its
    // tables still exist.
    m_server.reset();
  }
  // The second server must load the original table, so that Z730 again means that no reload took
  // place.
  m_folder.write_original_table();
  zzh::serve::serve_options options;
  options.allow_reload = true;
  start(options);
  m_folder.write_moved_table();
  // Each field is sent alone, so every one of them must be enough for a refusal although the
  // connection itself comes from this machine.
  for (const char* field : {"Forwarded", "X-Forwarded-For", "X-Forwarded-Host", "X-Real-IP", "Via",
                            "X-Client-IP", "True-Client-IP", "Client-IP"}) {
    const auto res = client().Post("/api/v1/reload", {{field, "192.0.2.7"}}, "", "application/json");
    ASSERT_TRUE(res) << field;
    EXPECT_EQ(res->status, 403) << field;
    EXPECT_EQ(json::parse(client().Get(query({"张三", ""}))->body)["number"], "Z730") << field;
  }
}

}  // namespace

namespace {

using namespace std::chrono_literals;

// Header forms that a proxy in front may read otherwise than the service would (a line ended by a
// line feed alone, a folded field line, no Host or two, in two fields or one), methods it has not and targets it cannot
// serve: each refused with its status before any route, and the connection closed.
TEST_F(http_server_test, header_forms_a_proxy_may_read_otherwise_are_refused) {
  start();
  const struct {
    const char* what;
    std::string request;
    int status;
  } cases[] = {
      {"lines ended by a line feed alone", "GET /api/v1/health HTTP/1.1\nHost: zzh\n\n", 400},
      {"a field line ended by a line feed alone", "GET /api/v1/health HTTP/1.1\r\nHost: zzh\nX-A: a\r\n\r\n",
       400},
      {"a field folded onto the next line",
       "GET /api/v1/health HTTP/1.1\r\nHost: zzh\r\nX-A: a\r\n b\r\n\r\n", 400},
      {"a folded line led by a tab", "GET /api/v1/health HTTP/1.1\r\nHost: zzh\r\n\tb\r\n\r\n", 400},
      {"HTTP/1.1 without Host", "GET /api/v1/health HTTP/1.1\r\n\r\n", 400},
      {"two Host fields", "GET /api/v1/health HTTP/1.1\r\nHost: zzh\r\nHost: other\r\n\r\n", 400},
      {"two Host fields in HTTP/1.0", "GET /api/v1/health HTTP/1.0\r\nHost: zzh\r\nHost: other\r\n\r\n", 400},
      {"two hosts in one Host field", "GET /api/v1/health HTTP/1.1\r\nHost: zzh, other\r\n\r\n", 400},
      {"two hosts in one Host field with a space", "GET /api/v1/health HTTP/1.1\r\nHost: zzh other\r\n\r\n", 400},
      {"a method nobody has", "BREW /api/v1/health HTTP/1.1\r\nHost: zzh\r\n\r\n", 501},
      {"a method the service has not", "DELETE /api/v1/health HTTP/1.1\r\nHost: zzh\r\n\r\n", 501},
      {"a target that is no path", "GET api/v1/health HTTP/1.1\r\nHost: zzh\r\n\r\n", 400},
      {"a URL of another scheme", "GET ftp://zzh/api/v1/health HTTP/1.1\r\nHost: zzh\r\n\r\n", 400},
  };
  for (const auto& c : cases) {
    const std::string received =
        zzh::test::exchange(m_port, {c.request + "GET /api/v1/health HTTP/1.1\r\nHost: zzh\r\n\r\n"});
    EXPECT_EQ(zzh::test::statuses(received), std::vector<int>{c.status}) << c.what << ":\n"
                                                                         << received.substr(0, 300);
    EXPECT_NE(received.find("{\"error\":"), std::string::npos) << c.what;
  }
}

// A path is matched once decoded, as the service reads it; an absolute URL is answered as its path
// would be; a slash that only decoding makes is refused, since a proxy in front takes it for none.
TEST_F(http_server_test, targets_are_matched_as_their_decoded_paths) {
  start();
  const std::string port = std::to_string(m_port);
  const struct {
    std::string request;
    int status;
    const char* body;  // a part of the answer
  } cases[] = {
      {"GET http://127.0.0.1:" + port + "/api/v1/health HTTP/1.1\r\nHost: zzh\r\n\r\n", 200, "\"ok\""},
      {"GET HTTP://zzh/api/v1/number?name=%E5%BC%A0%E4%B8%89 HTTP/1.1\r\nHost: zzh\r\n\r\n", 200, "Z730"},
      {"GET http://zzh HTTP/1.1\r\nHost: zzh\r\n\r\n", 200, "api/v1/number"},
      {"GET /api/v1/%68ealth HTTP/1.1\r\nHost: zzh\r\n\r\n", 200, "\"ok\""},
      {"OPTIONS * HTTP/1.1\r\nHost: zzh\r\n\r\n", 204, ""},
      {"POST /api%2Fv1%2Freload HTTP/1.1\r\nHost: zzh\r\nContent-Length: 0\r\n\r\n", 400, "encoded slash"},
      {"GET /api/v1%2fhealth HTTP/1.1\r\nHost: zzh\r\n\r\n", 400, "encoded slash"},
      {"GET http://zzh/api%2Fv1/health HTTP/1.1\r\nHost: zzh\r\n\r\n", 400, "encoded slash"},
  };
  for (const auto& c : cases) {
    const std::string received = zzh::test::exchange(
        m_port, {c.request + "GET /api/v1/health HTTP/1.1\r\nHost: zzh\r\nConnection: close\r\n\r\n"});
    // Answered by a route, so the connection goes on to the next request.
    EXPECT_EQ(zzh::test::statuses(received), (std::vector<int>{c.status, 200})) << c.request << "\n"
                                                                                << received.substr(0, 400);
    EXPECT_NE(received.find(c.body), std::string::npos) << c.request << "\n" << received.substr(0, 400);
  }
}

// Reloading over HTTP is for the machine's administrator asking the service itself: a field that a
// direct request lacks (whatever a proxy names it), or an Origin other than the service's own (a
// page of another site, also one whose name leads to this address), is refused, also under a path
// that only decoding makes the reload path.
TEST_F(http_server_test, reload_route_refuses_any_unlisted_field_and_other_origins) {
  zzh::serve::serve_options options;
  options.allow_reload = true;
  start(options);
  const std::string own = "http://127.0.0.1:" + std::to_string(m_port);
  const struct {
    const char* path;
    httplib::Headers fields;
    int status;
  } cases[] = {
      {"/api/v1/reload", {{"X-Original-Client", "192.0.2.7"}}, 403},
      {"/api/v1/reload", {{"X-Edge-Request-Id", "a1"}}, 403},
      {"/api/v1/%72eload", {{"Forwarded-Through", "edge"}}, 403},
      {"/api/v1/reload", {{"Origin", "https://elsewhere.example"}}, 403},
      {"/api/v1/reload", {{"Origin", "http://rebound.example:" + std::to_string(m_port)}}, 403},
      {"/api/v1/reload", {{"Origin", "null"}}, 403},
      {"/api/v1/reload", {{"Origin", "http://127.0.0.1:1"}}, 403},
      {"/api/v1/reload", {{"Origin", "http://caf\xe9.example"}}, 403},  // not UTF-8
      {"/api/v1/reload", {{"Origin", own}}, 200},
      {"/api/v1/reload", {{"Origin", "http://localhost:" + std::to_string(m_port)}}, 200},
      {"/api/v1/%72eload", {}, 200},
  };
  for (const auto& c : cases) {
    m_folder.write_moved_table();
    const auto res = client().Post(c.path, c.fields, "", "application/json");
    ASSERT_TRUE(res) << c.path;
    const std::string field =
        c.fields.empty() ? "" : c.fields.begin()->first + ": " + c.fields.begin()->second;
    EXPECT_EQ(res->status, c.status) << c.path << " " << field << ": " << res->body;
    EXPECT_TRUE(json::accept(res->body)) << res->body;
    // A refused reload leaves the table that was serving.
    EXPECT_EQ(json::parse(client().Get(query({"张三", ""}))->body)["number"],
              c.status == 200 ? "Z740" : "Z730")
        << field;
    m_folder.write_original_table();
    ASSERT_TRUE(m_server->reload().ok);
  }
  const auto named =
      client().Post("/api/v1/reload", {{"X-Original-Client", "192.0.2.7"}}, "", "application/json");
  EXPECT_NE(named->body.find("X-Original-Client"), std::string::npos) << named->body;
}

// Uploads that send their header and then nothing hold no memory of the budget: names are still
// answered while they wait. A body is charged as it comes, and one that the budget cannot hold is
// asked to come again.
TEST_F(http_server_test, uploads_that_send_only_their_header_hold_nothing) {
  zzh::serve::serve_options options;
  options.max_body = 2u << 20;
  options.memory_budget = 1u << 20;
  start(options);
  std::vector<int> uploads;
  for (int i = 0; i < 8; ++i) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(m_port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Expect: 100-continue, so that the service's word says when it has read the header.
    const std::string header = request_with("Content-Length: 2097152\r\nExpect: 100-continue\r\n");
    ASSERT_EQ(send(fd, header.data(), header.size(), 0), static_cast<ssize_t>(header.size()));
    char line[64] = {};
    pollfd poll_fd{fd, POLLIN, 0};
    ASSERT_EQ(poll(&poll_fd, 1, 10000), 1);
    ASSERT_GT(recv(fd, line, sizeof line - 1, 0), 0);
    EXPECT_EQ(std::string(line).substr(0, 12), "HTTP/1.1 100") << i << ": " << line;
    uploads.push_back(fd);
  }
  auto http = client();
  for (const auto& request : zzh::test::sample_requests()) {
    const auto res = http.Get(query(request));
    ASSERT_TRUE(res) << request.name;
    EXPECT_EQ(res->status, 200) << request.name << ": " << res->body;
  }
  for (const int fd : uploads) close(fd);
  // A body that the budget cannot hold is refused while it comes.
  const std::string received = zzh::test::exchange(
      m_port, {request_with("Content-Length: 1500000\r\n", "[\"" + std::string(1500000 - 4, 'a') + "\"]")});
  EXPECT_EQ(zzh::test::statuses(received), std::vector<int>{503}) << received.substr(0, 300);
}

// Short names in a full batch: their answers together are well under the limit, and so is the
// bound reckoned from them.
TEST_F(http_server_test, a_full_batch_of_short_names_is_answered) {
  start();
  std::vector<std::string> names;
  // Sixteen characters each: a body with its department and a number.
  for (int i = 0; i < 1000; ++i)
    names.push_back(std::string(i % 2 ? "张明" : "欧阳") + "北京大学出版社编辑部第" +
                    std::to_string(100 + i % 900));
  const auto res = client().Post("/api/v1/numbers", json(names).dump(), "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200) << res->body.substr(0, 300);
  EXPECT_LT(res->body.size(), 4u << 20);
}

}  // namespace
