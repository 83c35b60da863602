// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Benchmarks of the work that counts for a cataloguer: the start-up data work (loading, as zzh does
// it, and with the shipped-table check, as the window does it) against the floor of merely reading
// its two files, one request per name over a fixed mixed list, the same
// requests against tables ten times as large, and (in bench/run.sh) a whole batch through zzh.
//
// Usage: zzh_bench [--data=DIR] [benchmark options]. DIR holds the shipped "wincon.dll" and
// "chinaword.txt" (default: the build's bin folder).

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/floor.h"
#include "data/decode_container.h"
#include "data/file_io.h"
#include "data/reference_table.h"
#include "engine/number_author_name.h"
#include "engine/table_loading.h"
#include "util/text_utils.h"

namespace {

std::filesystem::path g_data_dir = ZZH_BENCH_DATA;

// The mixed list of one request per name: common single and compound surnames, polyphonic surnames
// (the chooser answers nothing), rare characters, digits and role words, organisation names, and
// names that miss.
const std::vector<std::u16string>& request_names() {
  static const std::vector<std::u16string> names = [] {
    const char* const utf8_names[] = {
        "张三",
        "王小明",
        "李四",
        "刘德华",
        "陈静",
        "杨振宁",
        "黄药师",
        "赵丽颖",
        "周树人",
        "吴承恩",
        "欧阳修",
        "司马迁",
        "诸葛亮",
        "上官婉儿",
        "东方朔",
        "皇甫谧",
        "曾国藩",
        "乐嘉",
        "单田芳",
        "翟志刚",
        "覃振",
        "盖叫天",
        "仉三",
        "亓官明",
        "鞶华",
        "冮明",
        "鲁迅著",
        "鲁迅主编",
        "张三编著",
        "2008年",
        "王2号",
        "李四译",
        "中国共产党中央委员会",
        "中国人民解放军总政治部",
        "中华人民共和国教育部",
        "北京大学出版社",
        "abc",
        "John Smith",
        "卡尔·马克思",
        "〇〇七",
    };
    std::vector<std::u16string> out;
    for (const char* n : utf8_names) out.push_back(zzh::utf8_to_u16(n));
    return out;
  }();
  return names;
}

struct tables {
  zzh::reference_table author_table{zzh::author_table_definition()};
  zzh::reference_table dictionary{zzh::pronunciation_dictionary_definition()};
};

// The plain author number table and the dictionary as the shipped files carry them.
struct plain_data {
  std::u16string author_table;
  std::u16string dictionary;
};

const plain_data& shipped_plain() {
  static const plain_data data = [] {
    plain_data d;
    const auto files = zzh::data_files::in(g_data_dir);
    const auto container = zzh::read_file_bytes(files.container);
    const auto dict = zzh::read_utf8_file(files.dictionary);
    if (!container || !dict) {
      std::cerr << "zzh_bench: cannot read the data in " << g_data_dir << "\n";
      std::exit(1);
    }
    d.author_table = zzh::open_container(*container).value_or(std::u16string());
    d.dictionary = *dict;
    return d;
  }();
  return data;
}

std::unique_ptr<tables> load(const std::u16string& author_text, const std::u16string& dictionary_text) {
  auto loaded = std::make_unique<tables>();
  loaded->author_table.load_text(author_text);
  loaded->dictionary.load_text(dictionary_text);
  return loaded;
}

// Characters that no prepared name can hold (CJK Extension A lies outside U+4E00..U+9FA5): rows under
// them add to the table's size and never to a request's answer.
char16_t unused_character(std::size_t i) { return static_cast<char16_t>(0x3400 + i % 6582); }

std::vector<std::u16string_view> lines_of(std::u16string_view text) {
  std::vector<std::u16string_view> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(u'\n', start);
    if (end == std::u16string_view::npos) end = text.size();
    if (end > start) out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// Ten times the rows. Before each author row stand nine copies of it under unused characters, so the
// readings stay in ascending order and the last row at or before any reading is still the shipped
// one. The dictionary's extra rows come first, in ascending order of their characters (all below
// U+4E00), so that it stays sorted as the shipped one is.
const plain_data& tenfold_plain() {
  static const plain_data data = [] {
    plain_data d;
    std::size_t next = 0;
    for (auto line : lines_of(shipped_plain().author_table)) {
      const std::u16string_view rest = line.substr(line.find(u'\t'));
      for (int k = 0; k < 9; ++k) {
        d.author_table += unused_character(next++);
        d.author_table += rest;
        d.author_table += u'\n';
      }
      d.author_table += line;
      d.author_table += u'\n';
    }
    const auto rows = lines_of(shipped_plain().dictionary);
    const std::size_t extra = 9 * rows.size();
    for (std::size_t i = 0; i < extra; ++i) {
      d.dictionary += u"U+3400\t";
      d.dictionary += unused_character(i * 6582 / extra);
      d.dictionary += u"\tqiu1\n";
    }
    for (auto line : rows) {
      d.dictionary += line;
      d.dictionary += u'\n';
    }
    return d;
  }();
  return data;
}

void request_loop(benchmark::State& state, tables& tables) {
  const auto& names = request_names();
  std::u16string process;
  for (auto _ : state) {
    for (const auto& name : names) {
      auto number = zzh::number_author_name(name, process, tables.author_table, tables.dictionary);
      benchmark::DoNotOptimize(number);
      benchmark::DoNotOptimize(process);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(names.size()));
  state.counters["names"] = static_cast<double>(names.size());
  state.counters["rows"] =
      static_cast<double>(tables.author_table.total_rows() + tables.dictionary.total_rows());
}

// The numbers and process texts of the request list, to prove that the tenfold tables answer alike.
std::vector<std::u16string> answers(tables& tables) {
  std::vector<std::u16string> out;
  for (const auto& name : request_names()) {
    std::u16string process;
    out.push_back(zzh::number_author_name(name, process, tables.author_table, tables.dictionary));
    out.push_back(process);
  }
  return out;
}

// Start-up's data work as every front end runs it: both files read, the container decoded in memory,
// both tables loaded and indexed. The window (and zzh info) then also asks whether the table is the
// shipped one, which takes the digest.
void startup_loop(benchmark::State& state, bool ask_shipped) {
  const auto files = zzh::data_files::in(g_data_dir);
  for (auto _ : state) {
    auto loaded = zzh::load_tables(files, nullptr);
    if (!loaded.usable()) {
      state.SkipWithError("the data files cannot be loaded");
      return;
    }
    if (ask_shipped && !loaded.tables->source().shipped_table()) {
      state.SkipWithError("the data files do not hold the shipped table");
      return;
    }
    benchmark::DoNotOptimize(loaded.tables->author_rows() + loaded.tables->dictionary_rows());
    // The window keeps its tables; releasing them is not start-up work.
    state.PauseTiming();
    loaded.tables.reset();
    state.ResumeTiming();
  }
}

void BM_startup(benchmark::State& state) { startup_loop(state, false); }
BENCHMARK(BM_startup)->Unit(benchmark::kMicrosecond);

void BM_startup_shipped_check(benchmark::State& state) { startup_loop(state, true); }
BENCHMARK(BM_startup_shipped_check)->Unit(benchmark::kMicrosecond);

// The floor (bench/floor.h): the same two files read whole and turned into UTF-16, nothing else.
void BM_floor(benchmark::State& state) {
  for (auto _ : state) {
    auto texts = zzh::bench::floor_work(g_data_dir);
    benchmark::DoNotOptimize(texts.container);
    benchmark::DoNotOptimize(texts.dictionary);
  }
}
BENCHMARK(BM_floor)->Unit(benchmark::kMicrosecond);

void BM_request(benchmark::State& state) {
  static auto tables = load(shipped_plain().author_table, shipped_plain().dictionary);
  request_loop(state, *tables);
}
BENCHMARK(BM_request)->Unit(benchmark::kMicrosecond);

void BM_request_tenfold(benchmark::State& state) {
  static auto tables = load(tenfold_plain().author_table, tenfold_plain().dictionary);
  static auto shipped = load(shipped_plain().author_table, shipped_plain().dictionary);
  static const bool alike = answers(*tables) == answers(*shipped);
  if (!alike) {
    state.SkipWithError("the tenfold tables give other numbers than the shipped ones");
    return;
  }
  request_loop(state, *tables);
}
BENCHMARK(BM_request_tenfold)->Unit(benchmark::kMicrosecond);

// A session's own view of the author number table, made for each thread or request: it shares the
// loaded rows, so its cost does not grow with them.
void view_loop(benchmark::State& state, const tables& tables) {
  for (auto _ : state) {
    zzh::reference_table view = tables.author_table;
    benchmark::DoNotOptimize(view.row_count());
  }
}

void BM_view(benchmark::State& state) {
  static auto tables = load(shipped_plain().author_table, shipped_plain().dictionary);
  view_loop(state, *tables);
}
BENCHMARK(BM_view)->Unit(benchmark::kNanosecond);

void BM_view_tenfold(benchmark::State& state) {
  static auto tables = load(tenfold_plain().author_table, tenfold_plain().dictionary);
  view_loop(state, *tables);
}
BENCHMARK(BM_view_tenfold)->Unit(benchmark::kNanosecond);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    constexpr std::string_view data_flag = "--data=";
    if (std::string_view(argv[i]).starts_with(data_flag)) {
      g_data_dir = zzh::path_from_utf8(std::string_view(argv[i]).substr(data_flag.size()));
    } else {
      args.push_back(argv[i]);
    }
  }
  int benchmark_argc = static_cast<int>(args.size());
  benchmark::Initialize(&benchmark_argc, args.data());
  if (benchmark::ReportUnrecognizedArguments(benchmark_argc, args.data())) return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
