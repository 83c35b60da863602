// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "serve/run_service.h"

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "engine/table_loading.h"
#include "serve/http_server.h"
#include "util/text_utils.h"

namespace zzh::serve {

namespace {

// Blocks the service's signals in this thread (and so in every thread it starts) and restores the
// mask at the end, so that only the signal thread receives them, through sigwait.
class blocked_signals {
 public:
  blocked_signals() {
    sigemptyset(&m_set);
    sigaddset(&m_set, SIGHUP);
    sigaddset(&m_set, SIGTERM);
    sigaddset(&m_set, SIGINT);
    pthread_sigmask(SIG_BLOCK, &m_set, &m_old);
  }
  ~blocked_signals() {
    // A signal that came after the stop must not strike once the mask is lifted.
    const timespec now{};
    while (sigtimedwait(&m_set, nullptr, &now) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
  }
  const sigset_t& set() const { return m_set; }

 private:
  sigset_t m_set;
  sigset_t m_old;
};

// Every connection holds a descriptor; the usual soft limit of 1024 would refuse connections before
// as many as allowed are open.
void allow_descriptors_for(std::size_t connections) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  const rlim_t wanted = static_cast<rlim_t>(connections) + 64;
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

std::string url_of(const std::string& host, int port) {
  const bool v6 = host.find(':') != std::string::npos;
  return "http://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port) + "/";
}

std::string describe(const std::shared_ptr<const loaded_tables>& tables) {
  if (!tables) return {};
  return u16_to_utf8(tables->source().container.label) + " (" + std::to_string(tables->author_rows()) +
         " rows)";
}

}  // namespace

int run_service(const data_files& files, const serve_options& options, std::ostream& err) {
  const blocked_signals signals;
  // A client that goes away in the middle of an answer must not end the service.
  signal(SIGPIPE, SIG_IGN);
  allow_descriptors_for(options.max_connections);

  std::mutex err_mutex;
  const auto say = [&](const std::string& line) {
    const std::lock_guard lock(err_mutex);
    err << "zzh: " << line << '\n' << std::flush;
  };

  served_tables tables(files);
  const reload_outcome first = tables.reload();
  for (std::size_t from = 0; from < first.messages.size();) {
    const auto end = first.messages.find('\n', from);
    say(first.messages.substr(from, end - from));
    from = end == std::string::npos ? first.messages.size() : end + 1;
  }
  if (!first.ok) return 1;

  http_server server(tables, options);
  const int port = server.bind();
  if (port < 0) {
    say("cannot listen on " + options.host + ":" + std::to_string(options.port) + ": " + server.bind_error());
    return 1;
  }
  say("serving " + url_of(options.host, port) + " with " + describe(tables.current()));

  std::atomic<bool> signal_thread_done{false};
  std::thread signal_thread([&] {
    for (;;) {
      int signal = 0;
      if (sigwait(&signals.set(), &signal) != 0) continue;
      if (signal == SIGHUP) {
        const reload_outcome outcome = server.reload();
        if (outcome.ok) {
          say("reloaded the tables: " + describe(tables.current()));
        } else {
          std::string why = outcome.messages;
          while (!why.empty() && why.back() == '\n') why.pop_back();
          for (auto& c : why)
            if (c == '\n') c = ';';
          say("the tables could not be loaded; the old ones still serve: " + why);
        }
        continue;
      }
      signal_thread_done = true;
      server.stop();
      return;
    }
  });
  const bool served = server.run();
  // The server may also end on its own (its socket failed): wake the signal thread to end it.
  if (!signal_thread_done) pthread_kill(signal_thread.native_handle(), SIGTERM);
  signal_thread.join();
  if (!served) {
    say("the server stopped on an error");
    return 1;
  }
  say("stopped");
  return 0;
}

}  // namespace zzh::serve
