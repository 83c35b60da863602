// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "serve/served_tables.h"

#include <chrono>
#include <ctime>
#include <optional>

#include "engine/table_loading.h"
#include "engine/texts.h"
#include "util/text_utils.h"

namespace zzh::serve {

namespace {

// Starts at 1 because generation 0 means that nothing has been loaded, both in m_generation and in
// a fresh thread_cache.
std::atomic<std::uint64_t> g_next_generation{1};

// One slot per thread for the whole process, so a thread that alternates between two served_tables
// rebuilds its session at each switch.
struct thread_cache {
  std::uint64_t generation = 0;
  std::optional<session> cached;
};
thread_local thread_cache t_cache;

std::string utc_now() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

}  // namespace

served_tables::served_tables(data_files files) : m_files(std::move(files)) {}

reload_outcome served_tables::reload() {
  // Held for the whole load, while m_current_mutex is taken only briefly, so requests keep using
  // the old tables meanwhile.
  const std::lock_guard one_load(m_reload_mutex);
  reload_outcome outcome;
  const startup_sink sink = [&](const startup_message& message) {
    std::string line = u16_to_utf8(message.text);
    if (message.what == startup_message::kind::missing_container)
      line += " (" + utf8_of_path(m_files.container) + ")";
    else if (message.what == startup_message::kind::warning)
      line = u16_to_utf8(message.title) + ": " + line;
    outcome.messages += line + "\n";
  };
  load_result loaded = load_tables(m_files, sink);
  // The first load takes what start-up would (a manifest that disagrees only warns); a reload never
  // replaces the tables in use by such a table.
  if (current() ? !loaded.usable_on_reload() : !loaded.usable()) return outcome;
  // Must come before the swap, which moves loaded.tables away.
  const std::string not_used = usual_readings_not_used_text(*loaded.tables);
  if (!not_used.empty()) outcome.messages += not_used + "\n";
  {
    const std::lock_guard lock(m_current_mutex);
    m_current = std::move(loaded.tables);
    m_loaded_at = utc_now();
    // Stored under the same lock as m_current, so that thread_session can read a matching pair.
    m_generation.store(g_next_generation.fetch_add(1), std::memory_order_release);
  }
  outcome.ok = true;
  return outcome;
}

std::shared_ptr<const loaded_tables> served_tables::current() const {
  const std::lock_guard lock(m_current_mutex);
  return m_current;
}

std::string served_tables::loaded_at() const {
  const std::lock_guard lock(m_current_mutex);
  return m_loaded_at;
}

session* served_tables::thread_session() {
  const std::uint64_t generation = m_generation.load(std::memory_order_acquire);
  if (generation == 0) return nullptr;
  // The second test matters if building a session threw: the slot is then empty.
  if (t_cache.generation != generation || !t_cache.cached) {
    std::shared_ptr<const loaded_tables> tables;
    std::uint64_t taken = 0;
    {
      const std::lock_guard lock(m_current_mutex);
      tables = m_current;
      // Read again under the lock, since a reload may have come between. If the first read gave 5
      // and a swap made it 6, the new tables are recorded with 6, and the next call need not
      // rebuild.
      taken = m_generation.load(std::memory_order_relaxed);
    }
    t_cache.cached.emplace(std::move(tables));
    t_cache.generation = taken;
  }
  return &*t_cache.cached;
}

}  // namespace zzh::serve
