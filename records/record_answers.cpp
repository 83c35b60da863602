// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "records/record_answers.h"

#include <algorithm>
#include <optional>

#include "tools/cli/parallel_batch.h"
#include "util/text_utils.h"

namespace zzh::cli {

// Numbers the names in chunks through three callbacks: one cuts the next chunk from the list, one
// numbers it in the worker's own session, and one moves its answers into the map. The shared
// position and the map have no lock here, so the cutting and the moving each rely on the batch
// runner not calling them twice at once.
name_answers number_names_in_parallel(const std::vector<run_name>& names,
                                      const std::shared_ptr<const loaded_tables>& tables,
                                      const reading_hints* hints, std::size_t jobs) {
  // Names per chunk: some milliseconds of numbering.
  constexpr std::size_t chunk_names = 2048;
  struct chunk {
    std::size_t first = 0, count = 0;
    std::vector<name_answer> answers;
  };
  std::vector<std::optional<session>> sessions(jobs);
  name_answers answers;
  std::size_t next = 0;
  const std::function<bool(chunk&)> read = [&](chunk& chunk) {
    chunk.answers.clear();
    chunk.first = next;
    // 5000 names give chunks of 2048, 2048 and 904; the next count is 0, which ends the reading.
    chunk.count = std::min(chunk_names, names.size() - next);
    next += chunk.count;
    return chunk.count > 0;
  };
  const std::function<void(std::size_t, chunk&)> work = [&](std::size_t worker, chunk& chunk) {
    auto& session = sessions[worker];
    // Built on the worker's first chunk and kept for its later ones.
    if (!session) session.emplace(tables);
    for (std::size_t i = chunk.first; i < chunk.first + chunk.count; ++i) {
      name_answer answer;
      answer.result = session->number_in_batch(
          utf8_to_u16(names[i].text), hint_chooser(utf8_to_u16(names[i].pinyin), hints, answer.hint));
      answer.result.process = std::u16string();  // no record or row shows it
      chunk.answers.push_back(std::move(answer));
    }
  };
  const std::function<void(chunk&)> emit = [&](chunk& chunk) {
    // For a repeated key, emplace keeps the answer stored first.
    for (std::size_t i = 0; i < chunk.count; ++i)
      answers.emplace(names[chunk.first + i].key, std::move(chunk.answers[i]));
  };
  run_parallel_batch<chunk>(jobs, read, work, emit);
  return answers;
}

}  // namespace zzh::cli
