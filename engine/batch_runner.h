// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Every batch (zzh's names, zzh marc's records, zzh sheet's rows) numbers its items through one
// runner: the calling thread reads the items in input order, worker threads number them, each with
// its own session over the one shared load of the tables, and the calling thread again takes each
// item in input order, so that everything a batch writes and says is what one thread would. Items
// travel in chunks, and at most a window of chunks (four per worker and one) is under way at once, so
// memory stays bounded whatever the input. With one worker, or a batch smaller than one chunk, no
// thread is started: the calling thread numbers the items itself.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/session.h"

namespace zzh {

/// The most threads a batch numbers on (--jobs N takes 1 to this many).
inline constexpr std::size_t max_batch_jobs = 1024;

/// The worker count for --jobs: as given, or one per core for 0; never more than max_batch_jobs.
std::size_t batch_jobs(std::size_t requested);

/// How items are grouped into chunks: a chunk is full at `items` items, or earlier once the items'
/// weights (see batch_runner::run) reach `weight`. A batch of fewer than `items` items (and less
/// weight) runs on the calling thread.
struct batch_chunking {
  std::size_t items = 1024;
  std::size_t weight = std::size_t{1} << 16;
};

/// One worker of a batch: its own session, and its own result that every name it numbers reuses.
class alignas(64) batch_worker {
 public:
  batch_worker(std::shared_ptr<const loaded_tables> tables, std::size_t index);

  /// 0 to the runner's workers() - 1, for state a batch keeps per worker.
  std::size_t index() const { return m_index; }
  session& numbering() { return m_session; }

  /// session::number_in_batch into this worker's own result, whose buffers (the process text's
  /// above all, which grows with every split tried) serve every name the worker numbers, instead of
  /// each name's result keeping its own. Valid until the next call.
  const number_result& number(const std::u16string& name, const question_chooser& chooser = {},
                              name_form form = name_form::name);
  /// The same for a name prepared already (prepare_batch_name), which takes the buffers of the
  /// preparation it gives up.
  const number_result& number(batch_name& name, const question_chooser& chooser = {});

 private:
  session m_session;
  number_result m_result;
  std::size_t m_index;
};

/// Every part of answer but its process text into `into`, whose texts keep their buffers: what a
/// batch item keeps of its answer once the worker has made what needs the process text.
void copy_without_process(const number_result& answer, number_result& into);

namespace detail {

/// The threads of a batch over chunk slots 0 to slots - 1: read(slot) fills a free slot on the
/// calling thread (false: the input has ended, the slot is not used); work(worker, slot) runs on
/// worker thread `worker` (started only once there is a chunk for it); emit(slot) runs on the calling
/// thread, slot by slot in reading order, after which the slot is read into again. An exception from
/// work is thrown again here when its slot's turn to be emitted comes.
void run_in_order(std::size_t workers, std::size_t slots, const std::function<bool(std::size_t)>& read,
                  const std::function<void(std::size_t, std::size_t)>& work,
                  const std::function<void(std::size_t)>& emit);

}  // namespace detail

/// Runs batches of Item over one load of the tables on up to `jobs` workers. Item is default
/// constructible; items are used again once emitted, so read must set every part of the item that
/// work and emit look at (an item's buffers keep their room from one use to the next).
template <class Item>
class batch_runner {
 public:
  using reader = std::function<bool(Item&)>;
  using worker_task = std::function<void(batch_worker&, Item&)>;
  using emitter = std::function<void(Item&)>;
  using weigher = std::function<std::size_t(const Item&)>;

  batch_runner(std::shared_ptr<const loaded_tables> tables, std::size_t jobs, batch_chunking chunking = {})
      : m_tables(std::move(tables)), m_workers(jobs > 0 ? jobs : 1), m_chunking(chunking) {
    if (m_chunking.items == 0) m_chunking.items = 1;
  }

  std::size_t workers() const { return m_workers.size(); }
  /// The most chunks under way at once on that many workers: read and not yet emitted.
  static constexpr std::size_t chunks_under_way(std::size_t workers) {
    return window_per_worker * workers + 1;
  }

  /// read(item) fills the next item on this thread, false at the end of the input; work(worker, item)
  /// numbers it on a worker (possibly this thread); emit(item) takes it on this thread, in input
  /// order; flush (may be empty) runs on this thread after each run of items emitted together (a
  /// chunk; each item on one worker), so that the batch can write what it gathered at once. weigh
  /// (empty: every item weighs 1) gives an item's weight for batch_chunking::weight, e.g. its bytes.
  void run(const reader& read, const worker_task& work, const emitter& emit,
           const std::function<void()>& flush = {}, const weigher& weigh = {}) {
    if (m_workers.size() == 1) {
      // One worker: each item is numbered and taken as soon as it is read.
      Item item;
      while (read(item)) {
        work(worker(0), item);
        emit(item);
        if (flush) flush();
      }
      return;
    }
    chunk first;
    const bool filled = fill(first, read, weigh);
    if (!filled) {
      // A handful of items: no thread is worth starting for them.
      for (std::size_t i = 0; i < first.count; ++i) work(worker(0), first.items[i]);
      emit_chunk(first, emit, flush);
      return;
    }
    std::vector<chunk> slots(chunks_under_way(m_workers.size()));
    bool first_pending = true, ended = false;
    detail::run_in_order(
        m_workers.size(), slots.size(),
        [&](std::size_t slot) {
          if (first_pending) {
            first_pending = false;
            std::swap(slots[slot], first);
            return true;
          }
          if (ended) return false;
          ended = !fill(slots[slot], read, weigh);
          return slots[slot].count > 0;
        },
        [&](std::size_t index, std::size_t slot) {
          chunk& work_chunk = slots[slot];
          for (std::size_t i = 0; i < work_chunk.count; ++i) work(worker(index), work_chunk.items[i]);
        },
        [&](std::size_t slot) { emit_chunk(slots[slot], emit, flush); });
  }

 private:
  // Chunks under way per worker: enough that the workers go on while this thread, which reads and
  // takes every chunk, waits for a processor on a busy machine.
  static constexpr std::size_t window_per_worker = 4;

  struct chunk {
    std::vector<Item> items;
    std::size_t count = 0;
  };

  // Reads items into the chunk until it is full (true) or the input ends (false).
  bool fill(chunk& into, const reader& read, const weigher& weigh) {
    into.count = 0;
    std::size_t weight = 0;
    while (into.count < m_chunking.items && weight < m_chunking.weight) {
      if (into.items.size() == into.count) into.items.emplace_back();
      Item& item = into.items[into.count];
      if (!read(item)) return false;
      ++into.count;
      weight += weigh ? weigh(item) : 1;
    }
    return true;
  }

  void emit_chunk(chunk& done, const emitter& emit, const std::function<void()>& flush) {
    for (std::size_t i = 0; i < done.count; ++i) emit(done.items[i]);
    if (flush) flush();
  }

  // The worker of that index, made on first use on its own thread, apart from the others: its
  // result is written with every name, and no other worker's reads may share its cache lines.
  batch_worker& worker(std::size_t index) {
    auto& slot = m_workers[index];
    if (!slot) slot = std::make_unique<batch_worker>(m_tables, index);
    return *slot;
  }

  std::shared_ptr<const loaded_tables> m_tables;
  std::vector<std::unique_ptr<batch_worker>> m_workers;
  batch_chunking m_chunking;
};

}  // namespace zzh
