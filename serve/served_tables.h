// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The tables a service numbers with. They are loaded once and shared read-only by every request;
// a reload loads a complete new set beside them and swaps it in as a whole, so that a request in
// flight finishes on the tables it began with and the next one takes the new ones. Each worker
// thread keeps one session (its own view of the author number table's condition state) over the
// tables it last used; a request costs one atomic read of the generation, and no lock, unless the
// tables have changed since that thread's last request.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "engine/session.h"
#include "engine/table_loading.h"

namespace zzh::serve {

/// What one load gave.
struct reload_outcome {
  bool ok = false;
  /// The start-up messages of the load, one UTF-8 line each ("title: text"); on failure they say why.
  std::string messages;
};

class served_tables {
 public:
  /// Tables loaded from files (nothing is loaded until reload()).
  explicit served_tables(data_files files);
  served_tables(const served_tables&) = delete;
  served_tables& operator=(const served_tables&) = delete;

  const data_files& files() const { return m_files; }

  /// Loads the tables from the files again. Usable tables are swapped in; otherwise the tables in use stay
  /// (none before the first successful load) and the outcome says why. Loads run one at a time.
  reload_outcome reload();

  /// The tables in use (null before the first successful load) and the UTC time they were loaded.
  std::shared_ptr<const loaded_tables> current() const;
  std::string loaded_at() const;

  /// This thread's session over the tables in use, made anew only when they changed since its last
  /// call. Null before the first successful load. Valid until this thread calls it again. (The
  /// service's few threads, one per core, each keep their session, and the tables it was made over,
  /// until their next request after a reload.)
  session* thread_session();

 private:
  data_files m_files;
  std::mutex m_reload_mutex;           // one load at a time
  mutable std::mutex m_current_mutex;  // guards m_current and m_loaded_at
  std::shared_ptr<const loaded_tables> m_current;
  std::string m_loaded_at;
  /// Changes with every swap; unique across every instance in the process, so that a thread's
  /// session can never be taken for one over another instance's tables.
  std::atomic<std::uint64_t> m_generation{0};
};

}  // namespace zzh::serve
