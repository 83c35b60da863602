// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "serve/served_tables.h"

#include <chrono>
#include <ctime>
#include <optional>

#include "util/text_utils.h"

namespace zzh::serve {

namespace {

std::atomic<std::uint64_t> g_next_generation{1};

struct thread_cache {
  std::uint64_t generation = 0;
  std::optional<session> lo_session;
};
thread_local thread_cache t_cache;

std::string utc_now() {
  const std::time_t ll_now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm lo_tm{};
  gmtime_r(&ll_now, &lo_tm);
  char ls_text[32];
  std::strftime(ls_text, sizeof ls_text, "%Y-%m-%dT%H:%M:%SZ", &lo_tm);
  return ls_text;
}

}  // namespace

served_tables::served_tables(data_files files) : m_files(std::move(files)) {}

reload_outcome served_tables::reload() {
  const std::lock_guard lo_one_load(m_reload_mutex);
  reload_outcome lo_outcome;
  const startup_sink lo_sink = [&](const startup_message& ao_message) {
    std::string ls_line = u16_to_utf8(ao_message.text);
    if (ao_message.what == startup_message::kind::missing_container)
      ls_line += " (" + utf8_of_path(m_files.container) + ")";
    else if (ao_message.what == startup_message::kind::warning)
      ls_line = u16_to_utf8(ao_message.title) + ": " + ls_line;
    lo_outcome.messages += ls_line + "\n";
  };
  load_result lo_loaded = load_tables(m_files, lo_sink);
  if (!lo_loaded.usable()) return lo_outcome;
  {
    const std::lock_guard lo_lock(m_current_mutex);
    m_current = std::move(lo_loaded.tables);
    m_loaded_at = utc_now();
    m_generation.store(g_next_generation.fetch_add(1), std::memory_order_release);
  }
  lo_outcome.ok = true;
  return lo_outcome;
}

std::shared_ptr<const loaded_tables> served_tables::current() const {
  const std::lock_guard lo_lock(m_current_mutex);
  return m_current;
}

std::string served_tables::loaded_at() const {
  const std::lock_guard lo_lock(m_current_mutex);
  return m_loaded_at;
}

session* served_tables::thread_session() {
  const std::uint64_t ll_generation = m_generation.load(std::memory_order_acquire);
  if (ll_generation == 0) return nullptr;
  if (t_cache.generation != ll_generation || !t_cache.lo_session) {
    std::shared_ptr<const loaded_tables> lo_tables;
    std::uint64_t ll_taken = 0;
    {
      const std::lock_guard lo_lock(m_current_mutex);
      lo_tables = m_current;
      ll_taken = m_generation.load(std::memory_order_relaxed);
    }
    t_cache.lo_session.emplace(std::move(lo_tables));
    t_cache.generation = ll_taken;
  }
  return &*t_cache.lo_session;
}

void served_tables::release_thread_session() {
  t_cache.lo_session.reset();
  t_cache.generation = 0;
}

}  // namespace zzh::serve
