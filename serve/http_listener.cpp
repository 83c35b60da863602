// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "serve/http_listener.h"

#include <algorithm>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_range.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <chrono>
#include <climits>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "serve/memory_budget.h"

namespace zzh::serve {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

namespace {

class connection;

// Bytes read from the socket at a time; the buffer also holds what a client sent ahead (pipelined
// requests, a chunk's header), never more than the header limit and this.
constexpr std::size_t read_size = 16u << 10;
// How long a refused client may go on sending before the connection is closed under it, and how much
// of it is read and dropped meanwhile, so that the refusal reaches it rather than a reset.
constexpr std::chrono::seconds linger_time{2};
constexpr std::size_t linger_bytes = 1u << 20;

// A string body that grows with the bytes that come (to twice what has come at most, and never past
// the Content-Length), where Beast's own reserves the whole Content-Length as soon as the header has
// been read.
struct received_body {
  using value_type = std::string;

  class reader {
   public:
    template <bool is_request, class Fields>
    reader(http::header<is_request, Fields>&, value_type& body) : m_body(body) {}
    void init(const boost::optional<std::uint64_t>& length, error_code& ec) {
      m_length = length.value_or(0);
      ec = {};
    }
    template <class Buffers>
    std::size_t put(const Buffers& buffers, error_code& ec) {
      const std::size_t bytes = beast::buffer_bytes(buffers);
      const std::size_t needed = m_body.size() + bytes;
      if (needed > m_body.capacity()) {
        const std::size_t grown = std::max(needed, 2 * m_body.capacity());
        m_body.reserve(m_length >= needed ? static_cast<std::size_t>(std::min<std::uint64_t>(m_length, grown))
                                          : grown);
      }
      for (const auto piece : beast::buffers_range_ref(buffers))
        m_body.append(static_cast<const char*>(piece.data()), piece.size());
      ec = {};
      return bytes;
    }
    void finish(error_code& ec) { ec = {}; }

   private:
    value_type& m_body;
    std::uint64_t m_length = 0;  // the Content-Length (0: none, or chunked)
  };
};

}  // namespace

class http_listener::impl {
 public:
  impl(const serve_options& options, handler on_request)
      : m_options(options),
        m_on_request(std::move(on_request)),
        m_budget(options.memory_budget),
        m_acceptor(asio::make_strand(m_ioc)),
        m_retry(m_acceptor.get_executor()) {}
  ~impl() {
    // Handlers that never ran (a stop without a run) are destroyed with the reactor; the
    // connections they hold must not ask the closed acceptor for more.
    const std::lock_guard lock(m_mutex);
    m_stopped = true;
  }
  impl(const impl&) = delete;
  impl& operator=(const impl&) = delete;

  int bind(std::string& why);
  bool run();
  void stop();

  void accept();
  void closed(connection* gone);

  const serve_options m_options;
  const handler m_on_request;
  // Declared before the reactor, so that they outlive the connections it may still hold.
  std::mutex m_mutex;  // guards the three members that follow
  std::unordered_map<connection*, std::weak_ptr<connection>> m_connections;
  bool m_paused = false;  // no accept waiting: as many connections are open as allowed
  bool m_stopped = false;
  memory_budget m_budget;
  asio::io_context m_ioc;
  tcp::acceptor m_acceptor;
  asio::steady_timer m_retry;  // after the system ran out of descriptors
};

namespace {

class connection : public std::enable_shared_from_this<connection> {
 public:
  connection(http_listener::impl& owner, tcp::socket socket)
      : m_owner(owner),
        m_options(owner.m_options),
        m_socket(std::move(socket)),
        m_timer(m_socket.get_executor()),
        m_buffer(m_options.max_header + read_size),
        m_share(&owner.m_budget) {
    error_code ec;
    const auto peer = m_socket.remote_endpoint(ec);
    if (!ec) {
      const auto address = peer.address();
      m_remote = address.is_v6() && address.to_v6().is_v4_mapped()
                     ? asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6()).to_string()
                     : address.to_string();
    }
    const auto local = m_socket.local_endpoint(ec);
    if (!ec) {
      const auto address = local.address();
      m_local = address.is_v6() && address.to_v6().is_v4_mapped()
                    ? asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6()).to_string()
                    : address.to_string();
      m_local_port = local.port();
    }
    m_socket.set_option(tcp::no_delay(true), ec);
  }
  ~connection() { m_owner.closed(this); }
  connection(const connection&) = delete;
  connection& operator=(const connection&) = delete;

  void start() { wait_for_request(); }

  // Called through the connection's strand when the service stops.
  void on_stop() {
    m_stopping = true;
    if (m_phase == phase::idle) close();
  }
  asio::any_io_executor executor() { return m_socket.get_executor(); }

 private:
  enum class phase { idle, reading, answering, writing, closing, closed };

  void wait_for_request() {
    m_phase = phase::idle;
    if (m_stopping || m_served >= keep_alive_requests) return close();
    if (m_buffer.size() > 0) return read_header();  // a pipelined request, already here
    arm(std::chrono::seconds(m_options.timeout_seconds));
    m_socket.async_read_some(m_buffer.prepare(read_size),
                             [self = shared_from_this()](const error_code& ec, std::size_t read) {
                               self->m_buffer.commit(read);
                               if (ec || self->m_phase != phase::idle) return self->close();
                               self->read_header();
                             });
  }

  void read_header() {
    m_phase = phase::reading;
    m_timed_out = false;
    // The deadline runs from the request's first byte: a client that sends a header line a second
    // is cut off all the same.
    arm(std::chrono::seconds(m_options.timeout_seconds));
    m_parser.emplace();
    m_parser->header_limit(
        static_cast<std::uint32_t>(std::min<std::size_t>(m_options.max_header, UINT32_MAX)));
    m_parser->body_limit(m_options.max_body);
    m_scanned = 0;
    m_charged = 0;
    scan_received_header();
  }

  // The header's lines are looked at as they come, before the parser reads them: the parser would
  // take a line feed alone for a line end and a folded field line for part of the field above it.
  void scan_received_header() {
    const std::string_view received(static_cast<const char*>(m_buffer.data().data()), m_buffer.size());
    const header_scan scan = scan_header(received, m_scanned);
    if (scan.refused) return refuse(*scan.refused);
    if (scan.end > m_options.max_header || (scan.end == 0 && received.size() >= m_options.max_header))
      return refuse({431, "the request's header fields are too large"});
    if (scan.end == 0) {
      return m_socket.async_read_some(m_buffer.prepare(read_size),
                                      [self = shared_from_this()](const error_code& ec, std::size_t read) {
                                        self->m_buffer.commit(read);
                                        if (self->m_timed_out)
                                          return self->refuse({408, "the request took too long"});
                                        if (ec) return self->close();
                                        self->scan_received_header();
                                      });
    }
    error_code ec;
    m_parser->put(asio::buffer(m_buffer.data().data(), scan.end), ec);
    m_buffer.consume(scan.end);
    on_header(ec);
  }

  void on_header(const error_code& ec) {
    if (ec) return refuse_or_close(ec, false);
    const http_request_header& header = m_parser->get();
    if (auto refused = check_header(header, m_options.max_body)) return refuse(*refused);
    if (m_parser->is_done()) return on_body({});
    const std::string_view expect = header[http::field::expect];
    if (beast::iequals(expect, "100-continue")) {
      static constexpr std::string_view go_on = "HTTP/1.1 100 Continue\r\n\r\n";
      return asio::async_write(m_socket, asio::buffer(go_on.data(), go_on.size()),
                               [self = shared_from_this()](const error_code& error, std::size_t) {
                                 if (error) return self->close();
                                 self->read_body();
                               });
    }
    read_body();
  }

  // The body is read as it comes, and the memory budget charged for what it holds, not for what its
  // header announces: an upload that sends nothing holds nothing.
  void read_body() {
    http::async_read_some(
        m_socket, m_buffer, *m_parser,
        [self = shared_from_this()](const error_code& ec, std::size_t) { self->on_body_part(ec); });
  }

  void on_body_part(const error_code& ec) {
    if (m_timed_out) return refuse({408, "the request took too long"});
    if (ec) return refuse_or_close(ec, true);
    const std::size_t held = m_parser->get().body().capacity();
    if (held > m_charged) {
      if (!m_share.add(held - m_charged))
        return refuse({503, "the service is busy with other large requests: try again in a moment"});
      m_charged = held;
    }
    if (!m_parser->is_done()) return read_body();
    on_body({});
  }

  void on_body(const error_code& ec) {
    if (m_timed_out) return refuse({408, "the request took too long"});
    if (ec) return refuse_or_close(ec, true);
    m_phase = phase::answering;
    disarm();
    {
      auto parsed = m_parser->release();
      m_parser.reset();
      const http_request request(std::move(parsed.base()), std::move(parsed.body()));
      request_context context{m_remote, &m_share, m_local, m_local_port};
      m_owner.m_on_request(request, context, m_response);
    }
    ++m_served;
    if (m_stopping || m_served >= keep_alive_requests) m_response.keep_alive(false);
    m_phase = phase::writing;
    arm(std::chrono::seconds(m_options.timeout_seconds));
    http::async_write(m_socket, m_response,
                      [self = shared_from_this()](const error_code& error, std::size_t) {
                        self->m_share.release();
                        const bool keep_alive = self->m_response.keep_alive();
                        self->m_response = {};
                        if (error || self->m_phase == phase::closed) return self->close();
                        if (!keep_alive) return self->linger_close();
                        self->wait_for_request();
                      });
  }

  void refuse_or_close(const error_code& ec, bool header_done) {
    if (const auto refused = refusal_for(ec, header_done)) return refuse(*refused);
    close();
  }

  // Answers with the refusal and closes the connection: what follows in the stream cannot be read
  // as requests any more.
  void refuse(const refusal& refused) {
    m_phase = phase::writing;
    const unsigned version = m_parser && m_parser->is_header_done() ? m_parser->get().version() : 11;
    m_response = refusal_response(refused, version);
    if (refused.status == 503) m_response.set(http::field::retry_after, "1");
    m_parser.reset();
    arm(std::chrono::seconds(m_options.timeout_seconds));
    http::async_write(m_socket, m_response,
                      [self = shared_from_this()](const error_code& error, std::size_t) {
                        self->m_share.release();
                        self->m_response = {};
                        if (error || self->m_phase == phase::closed) return self->close();
                        self->linger_close();
                      });
  }

  // Stops sending and reads what the client still sends for a moment, so that closing does not
  // reset the connection before the client has read the answer.
  void linger_close() {
    m_phase = phase::closing;
    error_code ignored;
    m_socket.shutdown(tcp::socket::shutdown_send, ignored);
    m_buffer.clear();
    arm(linger_time);
    drain();
  }
  void drain() {
    m_socket.async_read_some(m_buffer.prepare(read_size),
                             [self = shared_from_this()](const error_code& ec, std::size_t read) {
                               self->m_drained += read;
                               self->m_buffer.clear();
                               if (ec || self->m_drained > linger_bytes || self->m_phase != phase::closing)
                                 return self->close();
                               self->drain();
                             });
  }

  void close() {
    if (m_phase == phase::closed) return;
    m_phase = phase::closed;
    error_code ignored;
    m_deadline = no_deadline;
    m_timer.cancel();
    m_socket.shutdown(tcp::socket::shutdown_both, ignored);
    m_socket.close(ignored);
  }

  // The deadline of the phase the connection is in. Moving it later costs nothing: the timer's one
  // wait wakes at its own time and waits again for the deadline then in force; only an earlier
  // deadline sets the timer anew.
  void arm(std::chrono::steady_clock::duration after) {
    m_deadline = std::chrono::steady_clock::now() + after;
    if (m_waiting && m_timer.expiry() <= m_deadline) return;
    m_timer.expires_at(m_deadline);
    wait_for_deadline();
  }
  void disarm() { m_deadline = no_deadline; }
  void wait_for_deadline() {
    m_waiting = true;
    const unsigned generation = ++m_wait_generation;
    m_timer.async_wait([self = shared_from_this(), generation](const error_code& ec) {
      if (generation != self->m_wait_generation) return;  // a newer wait took its place
      self->m_waiting = false;
      if (ec || self->m_deadline == no_deadline) return;
      if (std::chrono::steady_clock::now() < self->m_deadline) {
        self->m_timer.expires_at(self->m_deadline);
        return self->wait_for_deadline();
      }
      self->m_deadline = no_deadline;
      self->on_deadline();
    });
  }

  void on_deadline() {
    if (m_phase == phase::reading) {
      // The read ends with an error, and its handler answers 408.
      m_timed_out = true;
      error_code ignored;
      m_socket.cancel(ignored);
      return;
    }
    close();
  }

  http_listener::impl& m_owner;
  const serve_options& m_options;
  tcp::socket m_socket;
  asio::steady_timer m_timer;
  beast::flat_buffer m_buffer;
  std::optional<http::request_parser<received_body>> m_parser;
  std::size_t m_scanned = 0;  // how far the header's lines have been looked at
  std::size_t m_charged = 0;  // the body's bytes charged to the share
  http_response m_response;
  budget_share m_share;
  std::string m_remote;
  std::string m_local;
  unsigned short m_local_port = 0;
  phase m_phase = phase::idle;
  bool m_timed_out = false;
  bool m_stopping = false;
  static constexpr auto no_deadline = std::chrono::steady_clock::time_point::max();
  std::chrono::steady_clock::time_point m_deadline = no_deadline;
  bool m_waiting = false;  // the timer has a wait outstanding
  unsigned m_wait_generation = 0;
  std::size_t m_served = 0;
  std::size_t m_drained = 0;
};

}  // namespace

int http_listener::impl::bind(std::string& why) {
  error_code ec;
  tcp::resolver resolver(m_ioc);
  const auto endpoints = resolver.resolve(m_options.host, std::to_string(m_options.port),
                                          tcp::resolver::passive | tcp::resolver::numeric_service, ec);
  if (ec || endpoints.empty()) {
    why = ec ? ec.message() : "no such address";
    return -1;
  }
  const tcp::endpoint endpoint = endpoints.begin()->endpoint();
  // SO_REUSEADDR only lets a restarted service bind past connections still closing; the port is
  // never shared with a second listener (no SO_REUSEPORT), so a second service on it fails here.
  if (m_acceptor.open(endpoint.protocol(), ec) ||
      m_acceptor.set_option(tcp::acceptor::reuse_address(true), ec) || m_acceptor.bind(endpoint, ec) ||
      m_acceptor.listen(4096, ec)) {
    why = ec == asio::error::address_in_use
              ? "the address is already in use (is another service running on it?)"
              : ec.message();
    error_code ignored;
    m_acceptor.close(ignored);
    return -1;
  }
  return m_acceptor.local_endpoint(ec).port();
}

void http_listener::impl::accept() {
  {
    const std::lock_guard lock(m_mutex);
    if (m_stopped || !m_acceptor.is_open()) return;
    if (m_connections.size() >= m_options.max_connections) {
      m_paused = true;
      return;
    }
  }
  m_acceptor.async_accept(asio::make_strand(m_ioc), [this](const error_code& ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted) return;
    if (ec) {
      // Out of descriptors, most likely: try again shortly rather than spin.
      m_retry.expires_after(std::chrono::milliseconds(50));
      m_retry.async_wait([this](const error_code& error) {
        if (!error) accept();
      });
      return;
    }
    auto fresh = std::make_shared<connection>(*this, std::move(socket));
    {
      const std::lock_guard lock(m_mutex);
      m_connections.emplace(fresh.get(), fresh);
    }
    asio::dispatch(fresh->executor(), [fresh] { fresh->start(); });
    accept();
  });
}

void http_listener::impl::closed(connection* gone) {
  const std::lock_guard lock(m_mutex);
  m_connections.erase(gone);
  if (m_paused && !m_stopped) {
    m_paused = false;
    asio::post(m_acceptor.get_executor(), [this] { accept(); });
  }
}

bool http_listener::impl::run() {
  if (!m_acceptor.is_open()) return false;
  asio::post(m_acceptor.get_executor(), [this] { accept(); });
  // A thread for each core: numbering is work for a core, and waiting is the reactor's.
  const unsigned cores = std::max(2u, std::min(16u, std::thread::hardware_concurrency()));
  const auto serve = [this] {
    for (;;) {
      try {
        m_ioc.run();
        return;
      } catch (const std::exception&) {
        // A handler that threw ends its own connection only.
      }
    }
  };
  std::vector<std::thread> threads;
  for (unsigned i = 1; i < cores; ++i) threads.emplace_back(serve);
  serve();
  for (auto& thread : threads) thread.join();
  return true;
}

void http_listener::impl::stop() {
  asio::post(m_acceptor.get_executor(), [this] {
    std::vector<std::shared_ptr<connection>> open;
    {
      const std::lock_guard lock(m_mutex);
      m_stopped = true;
      for (auto& [pointer, weak] : m_connections)
        if (auto strong = weak.lock()) open.push_back(std::move(strong));
    }
    error_code ignored;
    m_acceptor.close(ignored);
    m_retry.cancel();
    for (auto& one : open) asio::post(one->executor(), [one] { one->on_stop(); });
  });
}

http_listener::http_listener(const serve_options& options, handler on_request)
    : m_impl(std::make_unique<impl>(options, std::move(on_request))) {}

http_listener::~http_listener() = default;

int http_listener::bind(std::string& why) { return m_impl->bind(why); }
bool http_listener::run() { return m_impl->run(); }
void http_listener::stop() { m_impl->stop(); }

}  // namespace zzh::serve
