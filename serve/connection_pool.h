// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The threads that serve the service's connections. The HTTP library serves one connection per
// thread, from its first request to its last; a fixed pool would let a few hundred idle or slow
// clients hold every thread while the others wait. This pool starts a thread whenever no idle one
// is free, up to a maximum, and only beyond that lets connections wait their turn.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zzh::serve {

class connection_pool {
 public:
  /// At most `max_threads` threads (at least 1); after_task runs on the worker after each task.
  connection_pool(std::size_t max_threads, std::function<void()> after_task);
  ~connection_pool();
  connection_pool(const connection_pool&) = delete;
  connection_pool& operator=(const connection_pool&) = delete;

  /// Hands fn to an idle thread, or to a new one while fewer than the maximum run, else queues it.
  void enqueue(std::function<void()> fn);
  /// Runs every queued task to its end, then joins the threads. Later tasks are dropped.
  void shutdown();

  /// Threads started so far.
  std::size_t threads() const;

 private:
  void work();

  const std::size_t m_max_threads;
  const std::function<void()> m_after_task;
  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<std::function<void()>> m_tasks;
  std::vector<std::thread> m_threads;
  std::size_t m_idle = 0;
  bool m_stopping = false;
};

}  // namespace zzh::serve
