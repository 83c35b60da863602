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
    const timespec lo_now{};
    while (sigtimedwait(&m_set, nullptr, &lo_now) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
  }
  const sigset_t& set() const { return m_set; }

 private:
  sigset_t m_set;
  sigset_t m_old;
};

// Every connection holds a descriptor; the usual soft limit of 1024 would refuse connections well
// before the threads run out.
void allow_descriptors_for(std::size_t ll_connections) {
  rlimit lo_limit{};
  if (getrlimit(RLIMIT_NOFILE, &lo_limit) != 0) return;
  const rlim_t ll_wanted = static_cast<rlim_t>(ll_connections) + 64;
  if (lo_limit.rlim_cur != RLIM_INFINITY && lo_limit.rlim_cur < ll_wanted) {
    lo_limit.rlim_cur =
        lo_limit.rlim_max == RLIM_INFINITY ? ll_wanted : std::min(ll_wanted, lo_limit.rlim_max);
    setrlimit(RLIMIT_NOFILE, &lo_limit);
  }
}

std::string url_of(const std::string& as_host, int li_port) {
  const bool lb_v6 = as_host.find(':') != std::string::npos;
  return "http://" + (lb_v6 ? "[" + as_host + "]" : as_host) + ":" + std::to_string(li_port) + "/";
}

std::string describe(const std::shared_ptr<const loaded_tables>& ao_tables) {
  if (!ao_tables) return {};
  return u16_to_utf8(ao_tables->source().container.label) + " (" + std::to_string(ao_tables->author_rows()) +
         " rows)";
}

}  // namespace

int run_service(const data_files& ao_files, const serve_options& ao_options, std::ostream& err) {
  const blocked_signals lo_signals;
  // A client that goes away in the middle of an answer must not end the service.
  signal(SIGPIPE, SIG_IGN);
  allow_descriptors_for(ao_options.threads);

  std::mutex lo_err_mutex;
  const auto lf_say = [&](const std::string& as_line) {
    const std::lock_guard lo_lock(lo_err_mutex);
    err << "zzh: " << as_line << '\n' << std::flush;
  };

  served_tables lo_tables(ao_files);
  const reload_outcome lo_first = lo_tables.reload();
  for (std::size_t li_from = 0; li_from < lo_first.messages.size();) {
    const auto li_end = lo_first.messages.find('\n', li_from);
    lf_say(lo_first.messages.substr(li_from, li_end - li_from));
    li_from = li_end == std::string::npos ? lo_first.messages.size() : li_end + 1;
  }
  if (!lo_first.ok) return 1;

  http_server lo_server(lo_tables, ao_options);
  const int li_port = lo_server.bind();
  if (li_port < 0) {
    lf_say("cannot listen on " + ao_options.host + ":" + std::to_string(ao_options.port));
    return 1;
  }
  lf_say("serving " + url_of(ao_options.host, li_port) + " with " + describe(lo_tables.current()));

  std::atomic<bool> lb_signal_thread_done{false};
  std::thread lo_signal_thread([&] {
    for (;;) {
      int li_signal = 0;
      if (sigwait(&lo_signals.set(), &li_signal) != 0) continue;
      if (li_signal == SIGHUP) {
        const reload_outcome lo_outcome = lo_server.reload();
        if (lo_outcome.ok) {
          lf_say("reloaded the tables: " + describe(lo_tables.current()));
        } else {
          std::string ls_why = lo_outcome.messages;
          while (!ls_why.empty() && ls_why.back() == '\n') ls_why.pop_back();
          for (auto& c : ls_why)
            if (c == '\n') c = ';';
          lf_say("the tables could not be loaded; the old ones still serve: " + ls_why);
        }
        continue;
      }
      lb_signal_thread_done = true;
      lo_server.stop();
      return;
    }
  });
  const bool lb_served = lo_server.run();
  // The server may also end on its own (its socket failed): wake the signal thread to end it.
  if (!lb_signal_thread_done) pthread_kill(lo_signal_thread.native_handle(), SIGTERM);
  lo_signal_thread.join();
  if (!lb_served) {
    lf_say("the server stopped on an error");
    return 1;
  }
  lf_say("stopped");
  return 0;
}

}  // namespace zzh::serve
