// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The bytes that the service's requests in flight may hold together (bodies being read, answers
// being built and sent), so that many large requests at once cannot take the machine's memory: each
// request takes its share before it reads a body or numbers a name, and gives it back once its answer
// has been sent.
#pragma once

#include <atomic>
#include <cstddef>

namespace zzh::serve {

class memory_budget {
 public:
  explicit memory_budget(std::size_t limit) : m_limit(limit) {}
  memory_budget(const memory_budget&) = delete;
  memory_budget& operator=(const memory_budget&) = delete;

  /// Takes bytes when they fit under the limit beside what is taken already; false (nothing taken)
  /// otherwise.
  bool take(std::size_t bytes) {
    std::size_t used = m_used.load(std::memory_order_relaxed);
    do {
      if (bytes > m_limit || used > m_limit - bytes) return false;
    } while (!m_used.compare_exchange_weak(used, used + bytes, std::memory_order_relaxed));
    return true;
  }
  void give_back(std::size_t bytes) { m_used.fetch_sub(bytes, std::memory_order_relaxed); }
  std::size_t used() const { return m_used.load(std::memory_order_relaxed); }

 private:
  const std::size_t m_limit;
  std::atomic<std::size_t> m_used{0};
};

/// One request's share of a budget (none when there is no budget), given back when it ends.
class budget_share {
 public:
  explicit budget_share(memory_budget* budget = nullptr) : m_budget(budget) {}
  ~budget_share() { release(); }
  budget_share(const budget_share&) = delete;
  budget_share& operator=(const budget_share&) = delete;

  /// Adds bytes to the share; false when the budget cannot give them (the share stays as it was).
  bool add(std::size_t bytes) {
    if (m_budget && !m_budget->take(bytes)) return false;
    m_held += bytes;
    return true;
  }
  void release() {
    if (m_budget && m_held > 0) m_budget->give_back(m_held);
    m_held = 0;
  }

 private:
  memory_budget* m_budget;
  std::size_t m_held = 0;
};

}  // namespace zzh::serve
