// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Benchmarks of the work that counts for a cataloguer: the start-up data work of the window against
// the floor of merely reading its two files, one request per name over a fixed mixed list, the same
// requests against tables ten times as large, and (in bench/run.sh) a whole batch through zzh.
//
// Usage: zzh_bench [--data=DIR] [benchmark options]. DIR holds the shipped "wincon.dll" and
// "chinaword.txt" (default: the build's bin folder).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/file_io.h"
#include "data/guf_decode_file.h"
#include "data/reference_table.h"
#include "engine/guf_get_zzh.h"
#include "util/text_utils.h"

namespace {

std::filesystem::path g_data_dir = ZZH_BENCH_DATA;

// A private folder for the decoded table, removed at exit.
const std::filesystem::path& scratch_dir() {
  static const std::filesystem::path ldir = [] {
    std::string ls_template = (std::filesystem::temp_directory_path() / "zzh-bench-XXXXXX").string();
    if (mkdtemp(ls_template.data()) == nullptr) return std::filesystem::path();
    return std::filesystem::path(ls_template);
  }();
  return ldir;
}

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
  zzh::reference_table zzhmk{zzh::dw_zzhmb_sele()};
  zzh::reference_table pyk{zzh::d_chinaword()};
};

// The plain author number table and the dictionary as the shipped files carry them.
struct plain_data {
  std::u16string zzhmk;
  std::u16string pyk;
};

const plain_data& shipped_plain() {
  static const plain_data data = [] {
    plain_data d;
    const auto lo_container = zzh::read_file_bytes(g_data_dir / "wincon.dll");
    const auto lo_dict = zzh::read_utf8_file(g_data_dir / "chinaword.txt");
    if (!lo_container || !lo_dict) {
      std::cerr << "zzh_bench: cannot read the data in " << g_data_dir << "\n";
      std::exit(1);
    }
    d.zzhmk = zzh::open_container(*lo_container).value_or(std::u16string());
    d.pyk = *lo_dict;
    return d;
  }();
  return data;
}

std::unique_ptr<tables> load(const std::u16string& ls_zzhmk, const std::u16string& ls_pyk) {
  auto lo = std::make_unique<tables>();
  lo->zzhmk.import_text(ls_zzhmk);
  lo->pyk.import_text(ls_pyk);
  return lo;
}

// Characters that no prepared name can hold (CJK Extension A lies outside U+4E00..U+9FA5): rows under
// them add to the table's size and never to a request's answer.
char16_t unused_character(std::size_t i) { return static_cast<char16_t>(0x3400 + i % 6582); }

std::vector<std::u16string_view> lines_of(std::u16string_view text) {
  std::vector<std::u16string_view> out;
  std::size_t li_start = 0;
  while (li_start < text.size()) {
    std::size_t li_end = text.find(u'\n', li_start);
    if (li_end == std::u16string_view::npos) li_end = text.size();
    if (li_end > li_start) out.push_back(text.substr(li_start, li_end - li_start));
    li_start = li_end + 1;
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
    std::size_t li_next = 0;
    for (auto ls_line : lines_of(shipped_plain().zzhmk)) {
      const std::u16string_view ls_rest = ls_line.substr(ls_line.find(u'\t'));
      for (int k = 0; k < 9; ++k) {
        d.zzhmk += unused_character(li_next++);
        d.zzhmk += ls_rest;
        d.zzhmk += u'\n';
      }
      d.zzhmk += ls_line;
      d.zzhmk += u'\n';
    }
    const auto lds_rows = lines_of(shipped_plain().pyk);
    const std::size_t li_extra = 9 * lds_rows.size();
    for (std::size_t i = 0; i < li_extra; ++i) {
      d.pyk += u"U+3400\t";
      d.pyk += unused_character(i * 6582 / li_extra);
      d.pyk += u"\tqiu1\n";
    }
    for (auto ls_line : lds_rows) {
      d.pyk += ls_line;
      d.pyk += u'\n';
    }
    return d;
  }();
  return data;
}

void request_loop(benchmark::State& state, tables& lo_tables) {
  const auto& names = request_names();
  std::u16string ls_msg;
  for (auto _ : state) {
    for (const auto& name : names) {
      auto ls_number = zzh::guf_get_zzh(name, true, ls_msg, lo_tables.zzhmk, lo_tables.pyk);
      benchmark::DoNotOptimize(ls_number);
      benchmark::DoNotOptimize(ls_msg);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(names.size()));
  state.counters["names"] = static_cast<double>(names.size());
  state.counters["rows"] = static_cast<double>(lo_tables.zzhmk.total_rows() + lo_tables.pyk.total_rows());
}

// The numbers and process texts of the request list, to prove that the tenfold tables answer alike.
std::vector<std::u16string> answers(tables& lo_tables) {
  std::vector<std::u16string> out;
  for (const auto& name : request_names()) {
    std::u16string ls_msg;
    out.push_back(zzh::guf_get_zzh(name, true, ls_msg, lo_tables.zzhmk, lo_tables.pyk));
    out.push_back(ls_msg);
  }
  return out;
}

void BM_startup(benchmark::State& state) {
  const std::u16string ls_container = zzh::u16_of_path(g_data_dir / "wincon.dll");
  const auto ldecoded = scratch_dir() / "temprundata.dll";
  const std::u16string ls_decoded = zzh::u16_of_path(ldecoded);
  const auto ldict = g_data_dir / "chinaword.txt";
  for (auto _ : state) {
    zzh::guf_decode_file(ls_container, ls_decoded, false, nullptr);
    auto lo_pyk = std::make_unique<zzh::reference_table>(zzh::d_chinaword());
    lo_pyk->importfile(ldict);
    auto lo_zzhmk = std::make_unique<zzh::reference_table>(zzh::dw_zzhmb_sele());
    lo_zzhmk->importfile(ldecoded);
    std::error_code ec;
    std::filesystem::remove(ldecoded, ec);
    benchmark::DoNotOptimize(lo_pyk->rowcount() + lo_zzhmk->rowcount());
    // The window keeps its tables; releasing them is not start-up work.
    state.PauseTiming();
    lo_pyk.reset();
    lo_zzhmk.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_startup)->Unit(benchmark::kMicrosecond);

// The floor: the same two files read whole and turned into UTF-16, nothing else.
std::string read_whole(const std::filesystem::path& file) {
  std::string ls_bytes;
  if (std::FILE* lp_file = std::fopen(file.c_str(), "rb")) {
    ls_bytes.resize(std::filesystem::file_size(file));
    ls_bytes.resize(std::fread(ls_bytes.data(), 1, ls_bytes.size(), lp_file));
    std::fclose(lp_file);
  }
  return ls_bytes;
}

void BM_floor(benchmark::State& state) {
  const auto lcontainer = g_data_dir / "wincon.dll";
  const auto ldict = g_data_dir / "chinaword.txt";
  for (auto _ : state) {
    const std::string ls_bytes = read_whole(lcontainer);
    std::u16string ls_container(ls_bytes.size() / 2, u'\0');
    std::memcpy(ls_container.data(), ls_bytes.data(), ls_container.size() * 2);  // UTF-16LE on x86
    const std::u16string ls_dict = zzh::utf8_to_u16(read_whole(ldict));
    benchmark::DoNotOptimize(ls_container);
    benchmark::DoNotOptimize(ls_dict);
  }
}
BENCHMARK(BM_floor)->Unit(benchmark::kMicrosecond);

void BM_request(benchmark::State& state) {
  static auto lo_tables = load(shipped_plain().zzhmk, shipped_plain().pyk);
  request_loop(state, *lo_tables);
}
BENCHMARK(BM_request)->Unit(benchmark::kMicrosecond);

void BM_request_tenfold(benchmark::State& state) {
  static auto lo_tables = load(tenfold_plain().zzhmk, tenfold_plain().pyk);
  static auto lo_shipped = load(shipped_plain().zzhmk, shipped_plain().pyk);
  static const bool lb_alike = answers(*lo_tables) == answers(*lo_shipped);
  if (!lb_alike) {
    state.SkipWithError("the tenfold tables give other numbers than the shipped ones");
    return;
  }
  request_loop(state, *lo_tables);
}
BENCHMARK(BM_request_tenfold)->Unit(benchmark::kMicrosecond);

// A session's own view of the author number table, made for each thread or request: it shares the
// loaded rows, so its cost does not grow with them.
void view_loop(benchmark::State& state, const tables& lo_tables) {
  for (auto _ : state) {
    zzh::reference_table lo_view = lo_tables.zzhmk;
    benchmark::DoNotOptimize(lo_view.rowcount());
  }
}

void BM_view(benchmark::State& state) {
  static auto lo_tables = load(shipped_plain().zzhmk, shipped_plain().pyk);
  view_loop(state, *lo_tables);
}
BENCHMARK(BM_view)->Unit(benchmark::kNanosecond);

void BM_view_tenfold(benchmark::State& state) {
  static auto lo_tables = load(tenfold_plain().zzhmk, tenfold_plain().pyk);
  view_loop(state, *lo_tables);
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
  int li_argc = static_cast<int>(args.size());
  benchmark::Initialize(&li_argc, args.data());
  if (benchmark::ReportUnrecognizedArguments(li_argc, args.data())) return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  if (!scratch_dir().empty()) std::filesystem::remove_all(scratch_dir(), ec);
  return 0;
}
