// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "engine/batch_runner.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace zzh {

// Holds the threads under batch_runner and the pieces around them: the worker count, a worker's
// session with its reused result, and the copy of an answer. run_in_order hands slot indexes to
// the workers through to_work and takes them back in the order of in_order, whichever worker
// finishes first. One mutex guards the changes to both queues, the slot states and input_ended;
// free_slots and threads are used by the calling thread alone.
std::size_t batch_jobs(std::size_t requested) {
  // hardware_concurrency may return 0 when the count is unknown, so 1 is the floor; a request for
  // 5000 comes out as 1024.
  if (requested == 0) requested = std::max(1u, std::thread::hardware_concurrency());
  return std::min(requested, max_batch_jobs);
}

batch_worker::batch_worker(std::shared_ptr<const loaded_tables> tables, std::size_t index)
    : m_session(std::move(tables)), m_index(index) {}

const number_result& batch_worker::number(const std::u16string& name, const question_chooser& chooser,
                                          name_form form) {
  m_session.number_in_batch(name, chooser, m_result, form);
  return m_result;
}

const number_result& batch_worker::number(batch_name& name, const question_chooser& chooser) {
  m_session.number_in_batch(name, chooser, m_result);
  return m_result;
}

void copy_without_process(const number_result& answer, number_result& into) {
  into.number = answer.number;
  // `into` is reused, so without this it would still hold the process text of an earlier answer.
  into.process.clear();
  into.preparation = answer.preparation;
  into.surname = answer.surname;
  into.readings = answer.readings;
  into.reading_choice = answer.reading_choice;
  into.usual = answer.usual;
  into.reading = answer.reading;
  into.over_limit = answer.over_limit;
  into.over_typed_limit = answer.over_typed_limit;
}

namespace detail {

void run_in_order(std::size_t workers, std::size_t slots, const std::function<bool(std::size_t)>& read,
                  const std::function<void(std::size_t, std::size_t)>& work,
                  const std::function<void(std::size_t)>& emit) {
  struct slot_state {
    bool done = false;
    std::exception_ptr failure;
  };
  std::vector<slot_state> states(slots);
  std::mutex mutex;
  std::condition_variable work_ready, slot_done;
  std::deque<std::size_t> in_order;  // read, not yet emitted
  std::deque<std::size_t> to_work;   // read, not yet taken by a worker
  std::vector<std::size_t> free_slots;
  // Pushed from the highest down, so that back() hands out slot 0 first.
  for (std::size_t s = slots; s-- > 0;) free_slots.push_back(s);
  bool input_ended = false;
  std::vector<std::thread> threads;

  const auto worker_loop = [&](std::size_t index) {
    std::unique_lock lock(mutex);
    for (;;) {
      work_ready.wait(lock, [&] { return !to_work.empty() || input_ended; });
      // The end of input alone does not stop a worker: it leaves only once the queue is empty too.
      if (to_work.empty()) return;
      const std::size_t slot = to_work.front();
      to_work.pop_front();
      // The work runs unlocked, or the workers would take turns. The slot is this worker's alone
      // until done is set.
      lock.unlock();
      std::exception_ptr failure;
      try {
        work(index, slot);
      } catch (...) {
        failure = std::current_exception();
      }
      lock.lock();
      states[slot].failure = failure;
      states[slot].done = true;
      // Only the calling thread waits for a slot, and only for the oldest one.
      if (slot == in_order.front()) slot_done.notify_one();
    }
  };
  const auto stop = [&] {
    {
      const std::lock_guard lock(mutex);
      input_ended = true;
      // Drops chunks no worker has taken; those in work are still finished before the joins
      // return.
      to_work.clear();
    }
    work_ready.notify_all();
    for (auto& thread : threads) thread.join();
  };
  const auto emit_oldest = [&] {
    std::size_t slot = 0;
    std::exception_ptr failure;
    {
      std::unique_lock lock(mutex);
      slot_done.wait(lock, [&] { return states[in_order.front()].done; });
      slot = in_order.front();
      in_order.pop_front();
      failure = states[slot].failure;
      states[slot] = {};
    }
    // The failed slot is not emitted, and the exception goes on to the catch below, which joins
    // the workers.
    if (failure) std::rethrow_exception(failure);
    emit(slot);
    free_slots.push_back(slot);
  };

  try {
    for (;;) {
      // With no slot free, all of them are in in_order, so there is an oldest one to wait for.
      // This needs at least one slot.
      if (free_slots.empty()) emit_oldest();
      const std::size_t slot = free_slots.back();
      if (!read(slot)) break;
      free_slots.pop_back();
      bool start_worker = false;
      {
        const std::lock_guard lock(mutex);
        in_order.push_back(slot);
        to_work.push_back(slot);
        // A worker starts once there is a chunk waiting for it.
        start_worker = threads.size() < workers && threads.size() < in_order.size();
      }
      if (start_worker) threads.emplace_back(worker_loop, threads.size());
      work_ready.notify_one();
    }
    {
      const std::lock_guard lock(mutex);
      input_ended = true;
    }
    work_ready.notify_all();
    while (!in_order.empty()) emit_oldest();
  } catch (...) {
    // Destroying a joinable std::thread ends the program, so the workers are joined before the
    // exception leaves.
    stop();
    throw;
  }
  stop();
}

}  // namespace detail

}  // namespace zzh
