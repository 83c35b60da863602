// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh: the command-line companion of the desktop program. Numbers author names in a batch (TSV or
// JSON lines), packs and unpacks the scrambled author number table, and builds a container from a
// library's own table. Exit status: 0 ok, 1 data could not be loaded or a step failed, 2 usage.

#include <CLI/CLI.hpp>
#include <exception>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "data/guf_decode_file.h"
#include "engine/guf_get_zzh.h"
#include "tools/cli/load_tables.h"
#include "tools/cli/table_io.h"
#include "util/text_utils.h"

namespace {

constexpr const char* help_footer = R"(Numbering:
  zzh [--data DIR] [--format tsv|jsonl] [NAME ...]
  numbers each NAME, or each line of standard input when no NAME is given (UTF-8; the line's
  trailing CR/LF is removed, nothing else; an empty line is a name too). The tables are
  DIR/wincon.dll and DIR/chinaword.txt (DIR: the folder of this program). tsv prints
  "name<TAB>number" (an empty number when none is found); jsonl prints one object per name
  with "name", "number" and "process" (the engine's process text, one line per step).
  A polyphonic surname takes its first reading in the table; the process text says so.
  Put -- before names that start with '-' or read like a subcommand.

Containers:
  zzh pack PLAIN CONTAINER      build a container from a plain table (decoy dbctrs7.txt is
                                read from the current directory)
  zzh unpack CONTAINER PLAIN    decode a container into its plain table
  zzh table build SOURCE WINCON validate a human-readable table and pack it
  zzh table export WINCON SOURCE
                                write a container's table in the human-readable form

Exit status: 0 ok, 1 the data could not be loaded or a step failed, 2 usage error.)";

std::filesystem::path program_folder(const char* argv0) {
  std::error_code ec;
  auto lpath = std::filesystem::canonical("/proc/self/exe", ec);
  if (ec) lpath = std::filesystem::absolute(argv0, ec);
  return lpath.parent_path();
}

bool run_codec(const std::string& source, const std::string& target, bool encode) {
  const auto lo_warn = [](const std::u16string& title, const std::u16string& text) {
    std::cerr << "zzh: " << zzh::u16_to_utf8(title) << ": " << zzh::u16_to_utf8(text) << "\n";
  };
  if (zzh::guf_decode_file(zzh::utf8_to_u16(source), zzh::utf8_to_u16(target), encode, lo_warn)) return true;
  std::cerr << "zzh: " << (encode ? "pack" : "unpack") << " failed: " << target << " was not written\n";
  return false;
}

// The search writes one process line per split of the prepared name, each holding the whole name,
// so the process text grows with the square of the prepared name's length. Names are numbered whole,
// exactly as typed, up to this many Chinese characters after preparation (ten times what the desktop
// program's entry takes); a longer one (a pasted paragraph, a line of a million characters) is not
// numbered, and standard error says so.
constexpr std::size_t prepared_length_limit = 1000;

struct numbering {
  zzh::cli::loaded_tables& tables;
  bool jsonl;
  std::string out;
  long line = 0;

  void number(const std::string& ls_name_utf8) {
    ++line;
    const std::u16string ls_name = zzh::utf8_to_u16(ls_name_utf8);
    std::u16string ls_msg;
    std::u16string ls_number;
    // Preparation never lengthens a name, so only long names need the check.
    if (ls_name.size() > prepared_length_limit &&
        zzh::prepare_author_name(ls_name, true).size() > prepared_length_limit) {
      std::cerr << "zzh: name " << line << ": more than " << prepared_length_limit
                << " Chinese characters after preparation; not numbered\n";
    } else {
      ls_number = zzh::guf_get_zzh(ls_name, true, ls_msg, tables.zzhmk, tables.pyk);
    }
    // The name is echoed as read (invalid bytes shown as U+FFFD), so every line is valid UTF-8.
    const std::string ls_shown = zzh::u16_to_utf8(ls_name);
    if (jsonl) {
      nlohmann::ordered_json lo_row;
      lo_row["name"] = ls_shown;
      lo_row["number"] = zzh::u16_to_utf8(ls_number);
      lo_row["process"] = zzh::u16_to_utf8(ls_msg);
      out += lo_row.dump();
    } else {
      out += ls_shown;
      out += '\t';
      out += zzh::u16_to_utf8(ls_number);
    }
    out += '\n';
    if (out.size() > (1u << 16)) flush();
  }

  void flush() {
    std::cout.write(out.data(), static_cast<std::streamsize>(out.size()));
    out.clear();
  }
};

int run_numbering(const std::string& data_dir, const std::string& format,
                  const std::vector<std::string>& names, const char* argv0) {
  const auto ldir = data_dir.empty() ? program_folder(argv0) : zzh::path_from_utf8(data_dir);
  zzh::cli::loaded_tables lo_tables;
  if (!zzh::cli::load_tables(ldir, lo_tables, std::cerr)) return 1;
  numbering lo_run{lo_tables, format == "jsonl", {}};
  if (!names.empty()) {
    for (const auto& name : names) lo_run.number(name);
  } else {
    std::string ls_line;
    while (std::getline(std::cin, ls_line)) {
      if (!ls_line.empty() && ls_line.back() == '\r') ls_line.pop_back();
      lo_run.number(ls_line);
    }
  }
  lo_run.flush();
  std::cout.flush();
  return std::cout ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  CLI::App app{"zzh - author numbers (著者号) after the General Chinese Author Number Table", "zzh"};
  app.footer(help_footer);
  app.require_subcommand(0, 1);

  std::string ls_data_dir, ls_format = "tsv";
  std::vector<std::string> ls_names;
  app.add_option("--data", ls_data_dir, "folder holding wincon.dll and chinaword.txt");
  app.add_option("--format", ls_format, "output format")->check(CLI::IsMember({"tsv", "jsonl"}));
  app.add_option("NAME", ls_names, "author names to number (default: one per line on standard input)");

  std::string ls_a, ls_b;
  auto* pack = app.add_subcommand("pack", "build a container from a plain table");
  pack->add_option("PLAIN", ls_a)->required();
  pack->add_option("CONTAINER", ls_b)->required();
  auto* unpack = app.add_subcommand("unpack", "decode a container into its plain table");
  unpack->add_option("CONTAINER", ls_a)->required();
  unpack->add_option("PLAIN", ls_b)->required();
  auto* table = app.add_subcommand("table", "bring your own author number table");
  table->require_subcommand(1);
  auto* build = table->add_subcommand("build", "validate a human-readable table and pack it");
  build->add_option("SOURCE", ls_a)->required();
  build->add_option("WINCON", ls_b)->required();
  auto* exporter = table->add_subcommand("export", "write a container's table in the human-readable form");
  exporter->add_option("WINCON", ls_a)->required();
  exporter->add_option("SOURCE", ls_b)->required();

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    app.exit(e);
    return 0;
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return 2;
  }

  if (*pack) return run_codec(ls_a, ls_b, true) ? 0 : 1;
  if (*unpack) return run_codec(ls_a, ls_b, false) ? 0 : 1;
  if (*build)
    return zzh::cli::table_build(zzh::path_from_utf8(ls_a), zzh::path_from_utf8(ls_b), std::cerr) ? 0 : 1;
  if (*exporter)
    return zzh::cli::table_export(zzh::path_from_utf8(ls_a), zzh::path_from_utf8(ls_b), std::cerr) ? 0 : 1;
  try {
    return run_numbering(ls_data_dir, ls_format, ls_names, argv[0]);
  } catch (const std::exception& e) {
    // Out of memory on a huge table: unwinding removes the decoded table's temporary file.
    std::cerr << "zzh: " << e.what() << "\n";
    return 1;
  }
}
