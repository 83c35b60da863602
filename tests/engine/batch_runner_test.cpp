// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The batch runner on the small hint tables: every item comes back in input order with the answer
// one session gives it, for any count of workers and any count of items (none, a handful, a chunk
// and many); a handful of items or one worker starts no thread; the items under way stay within
// the window whatever the input; a failure on a worker comes back to the caller in order.

#include "engine/batch_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/session_fixture.h"
#include "util/text_utils.h"

namespace {

using zzh::u16;

const char* const names[] = {"张三", "曾国", "欧阳修", "翟志刚", "abc", "", "白", "三张", "张2008"};

struct item {
  std::size_t position = 0;
  std::u16string name;
  std::u16string number;
  std::u16string process;
  std::thread::id worked_on;
  std::size_t worker = 0;
};

struct outcome {
  std::vector<item> emitted;
  std::size_t most_under_way = 0;  // read and not yet emitted
  std::set<std::thread::id> threads;
  bool worker_indexes_in_range = true;
};

outcome run(std::size_t jobs, std::size_t count, zzh::batch_chunking chunking = {},
            std::size_t throw_at = SIZE_MAX) {
  zzh::batch_runner<item> runner(zzh::test::hint_tables(), jobs, chunking);
  outcome result;
  std::mutex mutex;
  std::size_t next = 0;
  runner.run(
      [&](item& it) {
        if (next == count) return false;
        it.position = next;
        it.name = u16(names[next % std::size(names)]);
        ++next;
        result.most_under_way = std::max(result.most_under_way, next - result.emitted.size());
        return true;
      },
      [&](zzh::batch_worker& worker, item& it) {
        if (it.position == throw_at) throw std::runtime_error("worker failed");
        const zzh::number_result& answer = worker.number(it.name);
        it.number = answer.number;
        it.process = answer.process;
        it.worked_on = std::this_thread::get_id();
        it.worker = worker.index();
        const std::lock_guard lock(mutex);
        result.threads.insert(it.worked_on);
        if (worker.index() >= runner.workers()) result.worker_indexes_in_range = false;
      },
      [&](item& it) { result.emitted.push_back(it); }, {}, [](const item& it) { return it.name.size() + 1; });
  return result;
}

TEST(batch_runner, items_come_back_in_input_order_with_one_session_s_answers) {
  zzh::session alone(zzh::test::hint_tables());
  std::vector<zzh::number_result> want;
  for (const char* name : names) want.push_back(alone.number_in_batch(u16(name)));
  const zzh::batch_chunking small{16, 1u << 16};
  for (const std::size_t jobs : {1u, 2u, 3u, 8u}) {
    for (const std::size_t count : {0u, 1u, 15u, 16u, 17u, 1000u}) {
      const outcome got = run(jobs, count, small);
      ASSERT_EQ(got.emitted.size(), count) << jobs << " workers, " << count << " items";
      EXPECT_TRUE(got.worker_indexes_in_range);
      for (std::size_t i = 0; i < count; ++i) {
        const item& it = got.emitted[i];
        ASSERT_EQ(it.position, i) << jobs << " workers";
        EXPECT_EQ(it.number, want[i % want.size()].number) << jobs << " workers, item " << i;
        EXPECT_EQ(it.process, want[i % want.size()].process) << jobs << " workers, item " << i;
      }
    }
  }
}

TEST(batch_runner, one_worker_or_a_handful_of_items_starts_no_thread) {
  const zzh::batch_chunking small{16, 1u << 16};
  const struct {
    std::size_t jobs, count;
    bool threads;
  } cases[] = {
      {1, 1000, false},
      {8, 1, false},
      {8, 15, false},
      // From a full chunk on, the workers number and this thread only reads and takes.
      {8, 16, true},
      {2, 1000, true},
  };
  for (const auto& c : cases) {
    const outcome got = run(c.jobs, c.count, small);
    const bool here = got.threads.count(std::this_thread::get_id()) > 0;
    EXPECT_EQ(here, !c.threads) << c.jobs << " workers, " << c.count << " items";
    if (!c.threads) {
      EXPECT_EQ(got.threads.size(), 1u) << c.jobs << " workers, " << c.count << " items";
    }
  }
}

TEST(batch_runner, items_under_way_stay_within_the_window) {
  for (const std::size_t jobs : {2u, 8u}) {
    const std::size_t window = zzh::batch_runner<item>::chunks_under_way(jobs);
    // By count: chunks of 16 items.
    EXPECT_LE(run(jobs, 4000, {16, 1u << 16}).most_under_way, window * 16) << jobs;
    // By weight: every name weighs at least 1, so a chunk closes at its second item.
    EXPECT_LE(run(jobs, 4000, {1000, 2}).most_under_way, window * 2) << jobs;
  }
}

TEST(batch_runner, a_failure_on_a_worker_comes_back_in_order) {
  for (const std::size_t jobs : {1u, 4u}) {
    for (const std::size_t count : {10u, 1000u}) {
      zzh::batch_runner<item> runner(zzh::test::hint_tables(), jobs, {16, 1u << 16});
      std::size_t next = 0, emitted = 0;
      bool in_order = true;
      const auto attempt = [&] {
        runner.run(
            [&](item& it) {
              if (next == count) return false;
              it.position = next++;
              return true;
            },
            [&](zzh::batch_worker&, item& it) {
              if (it.position == 7) throw std::runtime_error("worker failed");
            },
            [&](item& it) { in_order = in_order && it.position == emitted++; });
      };
      EXPECT_THROW(attempt(), std::runtime_error) << jobs << " workers, " << count << " items";
      // Items before the failing one's chunk may have been taken, never it or a later one.
      EXPECT_TRUE(in_order);
      EXPECT_LE(emitted, 7u);
    }
  }
}

TEST(batch_runner, jobs_default_to_one_per_core_within_the_ceiling) {
  EXPECT_EQ(zzh::batch_jobs(0), std::max(1u, std::thread::hardware_concurrency()));
  EXPECT_EQ(zzh::batch_jobs(3), 3u);
  EXPECT_EQ(zzh::batch_jobs(zzh::max_batch_jobs + 1), zzh::max_batch_jobs);
}

}  // namespace
