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
inline std::size_t jobs_or_cores(std::size_t jobs) {
  if (jobs > 0) return jobs;
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 0 ? cores : 1;
}

/// Runs a batch: read(chunk) fills the next chunk on this thread and returns false at the end of
/// the input (the chunk is then not used); chunks are used again once emitted, so read first
/// clears what the chunk still holds (its buffers keep their room); work(worker, chunk) runs on worker thread
/// `worker` (0 to `jobs` - 1; a worker starts only once there is a chunk for it); emit(chunk) runs on this
/// thread, chunk by chunk in input order. An exception in work is thrown again here, at its chunk.
template <class Chunk>
void run_parallel_batch(std::size_t jobs, const std::function<bool(Chunk&)>& read,
                        const std::function<void(std::size_t, Chunk&)>& work,
                        const std::function<void(Chunk&)>& emit) {
  struct slot {
    Chunk chunk;
    bool done = false;
    std::exception_ptr failure;
  };
  std::mutex mutex;
  std::condition_variable work_ready, chunk_done;
  std::deque<std::shared_ptr<slot>> in_order;  // read, not yet emitted
  std::deque<std::shared_ptr<slot>> to_work;   // read, not yet taken by a worker
  std::vector<std::shared_ptr<slot>> spare;    // emitted, to be read into again
  bool input_ended = false;
  std::vector<std::thread> workers;

  const auto run_worker = [&](std::size_t worker_index) {
    std::unique_lock lock(mutex);
    for (;;) {
      work_ready.wait(lock, [&] { return !to_work.empty() || input_ended; });
      if (to_work.empty()) return;
      const std::shared_ptr<slot> batch = to_work.front();
      to_work.pop_front();
      lock.unlock();
      try {
        work(worker_index, batch->chunk);
      } catch (...) {
        batch->failure = std::current_exception();
      }
      lock.lock();
      batch->done = true;
      chunk_done.notify_all();
    }
  };
  const auto stop = [&] {
    {
      const std::lock_guard lock(mutex);
      input_ended = true;
      to_work.clear();
    }
    work_ready.notify_all();
    for (auto& thread : workers) thread.join();
    workers.clear();
  };
  // Emits the oldest chunk once it is done.
  const auto emit_oldest = [&] {
    std::shared_ptr<slot> batch;
    {
      std::unique_lock lock(mutex);
      chunk_done.wait(lock, [&] { return in_order.front()->done; });
      batch = in_order.front();
      in_order.pop_front();
    }
    if (batch->failure) std::rethrow_exception(batch->failure);
    emit(batch->chunk);
    batch->done = false;
    spare.push_back(std::move(batch));
  };

  const std::size_t window = 2 * jobs + 1;
  try {
    for (;;) {
      std::shared_ptr<slot> batch;
      if (spare.empty()) {
        batch = std::make_shared<slot>();
      } else {
        batch = std::move(spare.back());
        spare.pop_back();
      }
      if (!read(batch->chunk)) break;
      {
        const std::lock_guard lock(mutex);
        in_order.push_back(batch);
        to_work.push_back(batch);
        if (workers.size() < jobs && workers.size() < in_order.size())
          workers.emplace_back(run_worker, workers.size());
      }
      work_ready.notify_one();
      while (in_order.size() >= window) emit_oldest();
    }
    {
      const std::lock_guard lock(mutex);
      input_ended = true;
    }
    work_ready.notify_all();
    while (!in_order.empty()) emit_oldest();
  } catch (...) {
    stop();
    throw;
  }
  stop();
}

}  // namespace zzh::cli
