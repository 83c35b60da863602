// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// A batch on several threads with its output in input order: this thread reads the input in
// chunks, worker threads number them (each with its own session), and this thread again hands each
// chunk on in the order it was read, so that the output is byte for byte that of one thread. At
// most two chunks per worker are under way at once, so memory stays bounded on any input.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zzh::cli {

/// The number of worker threads for --jobs: as given, or the machine's cores for 0.
inline std::size_t jobs_or_cores(std::size_t ll_jobs) {
  if (ll_jobs > 0) return ll_jobs;
  const unsigned li_cores = std::thread::hardware_concurrency();
  return li_cores > 0 ? li_cores : 1;
}

/// Runs a batch: read(chunk) fills the next chunk on this thread and returns false at the end of
/// the input (the chunk is then not used); chunks are used again once emitted, so read first
/// clears what the chunk still holds (its buffers keep their room); work(worker, chunk) runs on worker thread
/// `worker` (0 to ll_jobs - 1; a worker starts only once there is a chunk for it); emit(chunk) runs on this
/// thread, chunk by chunk in input order. An exception in work is thrown again here, at its chunk.
template <class Chunk>
void run_parallel_batch(std::size_t ll_jobs, const std::function<bool(Chunk&)>& read,
                        const std::function<void(std::size_t, Chunk&)>& work,
                        const std::function<void(Chunk&)>& emit) {
  struct slot {
    Chunk chunk;
    bool done = false;
    std::exception_ptr failure;
  };
  std::mutex lo_mutex;
  std::condition_variable lo_work_ready, lo_chunk_done;
  std::deque<std::shared_ptr<slot>> lo_in_order;  // read, not yet emitted
  std::deque<std::shared_ptr<slot>> lo_to_work;   // read, not yet taken by a worker
  std::vector<std::shared_ptr<slot>> lo_spare;    // emitted, to be read into again
  bool lb_input_ended = false;
  std::vector<std::thread> lo_workers;

  const auto lf_worker = [&](std::size_t ll_worker) {
    std::unique_lock lo_lock(lo_mutex);
    for (;;) {
      lo_work_ready.wait(lo_lock, [&] { return !lo_to_work.empty() || lb_input_ended; });
      if (lo_to_work.empty()) return;
      const std::shared_ptr<slot> lo_slot = lo_to_work.front();
      lo_to_work.pop_front();
      lo_lock.unlock();
      try {
        work(ll_worker, lo_slot->chunk);
      } catch (...) {
        lo_slot->failure = std::current_exception();
      }
      lo_lock.lock();
      lo_slot->done = true;
      lo_chunk_done.notify_all();
    }
  };
  const auto lf_stop = [&] {
    {
      const std::lock_guard lo_lock(lo_mutex);
      lb_input_ended = true;
      lo_to_work.clear();
    }
    lo_work_ready.notify_all();
    for (auto& lo_worker : lo_workers) lo_worker.join();
    lo_workers.clear();
  };
  // Emits the oldest chunk once it is done.
  const auto lf_emit_oldest = [&] {
    std::shared_ptr<slot> lo_slot;
    {
      std::unique_lock lo_lock(lo_mutex);
      lo_chunk_done.wait(lo_lock, [&] { return lo_in_order.front()->done; });
      lo_slot = lo_in_order.front();
      lo_in_order.pop_front();
    }
    if (lo_slot->failure) std::rethrow_exception(lo_slot->failure);
    emit(lo_slot->chunk);
    lo_slot->done = false;
    lo_spare.push_back(std::move(lo_slot));
  };

  const std::size_t ll_window = 2 * ll_jobs + 1;
  try {
    for (;;) {
      std::shared_ptr<slot> lo_slot;
      if (lo_spare.empty()) {
        lo_slot = std::make_shared<slot>();
      } else {
        lo_slot = std::move(lo_spare.back());
        lo_spare.pop_back();
      }
      if (!read(lo_slot->chunk)) break;
      {
        const std::lock_guard lo_lock(lo_mutex);
        lo_in_order.push_back(lo_slot);
        lo_to_work.push_back(lo_slot);
        if (lo_workers.size() < ll_jobs && lo_workers.size() < lo_in_order.size())
          lo_workers.emplace_back(lf_worker, lo_workers.size());
      }
      lo_work_ready.notify_one();
      while (lo_in_order.size() >= ll_window) lf_emit_oldest();
    }
    {
      const std::lock_guard lo_lock(lo_mutex);
      lb_input_ended = true;
    }
    lo_work_ready.notify_all();
    while (!lo_in_order.empty()) lf_emit_oldest();
  } catch (...) {
    lf_stop();
    throw;
  }
  lf_stop();
}

}  // namespace zzh::cli
