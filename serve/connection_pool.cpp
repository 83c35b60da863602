// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "serve/connection_pool.h"

#include <algorithm>
#include <utility>

namespace zzh::serve {

connection_pool::connection_pool(std::size_t max_threads, std::function<void()> after_task)
    : m_max_threads(std::max<std::size_t>(1, max_threads)), m_after_task(std::move(after_task)) {}

connection_pool::~connection_pool() { shutdown(); }

void connection_pool::enqueue(std::function<void()> fn) {
  {
    const std::lock_guard lock(m_mutex);
    if (m_stopping) return;
    m_tasks.push_back(std::move(fn));
    // Every queued task needs an idle thread of its own; start one when there are too few.
    if (m_tasks.size() > m_idle && m_threads.size() < m_max_threads) {
      m_threads.emplace_back([this] { work(); });
      return;
    }
  }
  m_wake.notify_one();
}

void connection_pool::shutdown() {
  std::vector<std::thread> threads;
  {
    const std::lock_guard lock(m_mutex);
    m_stopping = true;
    threads.swap(m_threads);
  }
  m_wake.notify_all();
  for (auto& thread : threads) thread.join();
}

std::size_t connection_pool::threads() const {
  const std::lock_guard lock(m_mutex);
  return m_threads.size();
}

void connection_pool::work() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    ++m_idle;
    m_wake.wait(lock, [this] { return !m_tasks.empty() || m_stopping; });
    --m_idle;
    if (m_tasks.empty()) return;  // stopping, and nothing left to run
    auto fn = std::move(m_tasks.front());
    m_tasks.pop_front();
    lock.unlock();
    fn();
    if (m_after_task) m_after_task();
    lock.lock();
  }
}

}  // namespace zzh::serve
