// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "records/record_answers.h"

#include <algorithm>
#include <optional>

#include "tools/cli/parallel_batch.h"
#include "util/text_utils.h"

namespace zzh::cli {

name_answers number_names_in_parallel(const std::vector<run_name>& names,
                                      const std::shared_ptr<const loaded_tables>& tables,
                                      const reading_hints* hints, std::size_t ll_jobs) {
  // Names per chunk: some milliseconds of numbering.
  constexpr std::size_t chunk_names = 2048;
  struct chunk {
    std::size_t first = 0, count = 0;
    std::vector<name_answer> answers;
  };
  std::vector<std::optional<session>> lo_sessions(ll_jobs);
  name_answers lo_answers;
  std::size_t ll_next = 0;
  const std::function<bool(chunk&)> lf_read = [&](chunk& lo_chunk) {
    lo_chunk.answers.clear();
    lo_chunk.first = ll_next;
    lo_chunk.count = std::min(chunk_names, names.size() - ll_next);
    ll_next += lo_chunk.count;
    return lo_chunk.count > 0;
  };
  const std::function<void(std::size_t, chunk&)> lf_work = [&](std::size_t ll_worker, chunk& lo_chunk) {
    auto& lo_session = lo_sessions[ll_worker];
    if (!lo_session) lo_session.emplace(tables);
    for (std::size_t i = lo_chunk.first; i < lo_chunk.first + lo_chunk.count; ++i) {
      name_answer lo_answer;
      lo_answer.result = lo_session->number_in_batch(
          utf8_to_u16(names[i].text), hint_chooser(utf8_to_u16(names[i].pinyin), hints, lo_answer.hint));
      lo_answer.result.process = std::u16string();  // no record or row shows it
      lo_chunk.answers.push_back(std::move(lo_answer));
    }
  };
  const std::function<void(chunk&)> lf_emit = [&](chunk& lo_chunk) {
    for (std::size_t i = 0; i < lo_chunk.count; ++i)
      lo_answers.emplace(names[lo_chunk.first + i].key, std::move(lo_chunk.answers[i]));
  };
  run_parallel_batch<chunk>(ll_jobs, lf_read, lf_work, lf_emit);
  return lo_answers;
}

}  // namespace zzh::cli
