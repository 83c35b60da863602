// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh marc IN OUT: numbers bibliographic records (ISO 2709 or MARCXML; UTF-8, GBK or GB18030;
// CNMARC/UNIMARC or MARC21) read and written with YAZ; zzh marc --check IN lists the records whose
// existing number differs from the table's.

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "data/file_io.h"
#include "engine/batch_runner.h"
#include "records/commands/marc_numbering.h"
#include "records/formats/input_encoding.h"
#include "records/formats/marc_reader.h"
#include "records/commands/output_file.h"
#include "records/commands/progress_bar.h"
#include "records/commands/record_commands.h"
#include "cli/program_command_list.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/output_checks.h"
#include "cli/reading_options.h"
#include "cli/tables.h"
#include "cli/writers.h"
#include "util/text_utils.h"

namespace zzh::cli {

namespace {

// Runs the marc command: parsed options become a marc_options, and the input stream goes to
// number_marc or check_marc, with results in the output file or on ctx.out and messages on
// ctx.err. add_marc_command binds the command line to one marc_command_options, which run_marc
// receives. run_marc judges the arguments before it opens the input, and the input before it opens
// the tables. make_options has to come before open_input, because the encoding check may replace
// the encoding it set. The exit status is 2 for bad arguments or reading hints, 1 for a failed or
// incomplete run and 0 otherwise.
struct marc_command_options {
  std::string data_dir;
  std::string in, out;
  bool marc21 = false;
  std::string names, into, pinyin;
  bool overwrite = false, check = false;
  std::string from_format = "auto", to_format = "same";
  std::string encoding, to_encoding;  // encoding empty: UTF-8, or GB18030 when the file reads as such
  output_format format = output_format::tsv;
  reading_options readings;
  std::size_t jobs = 0;
};

// The result is false on every call, so that make_options can report and fail in one return
// statement; run_marc ignores it and returns 2 itself.
bool usage_error(const context& ctx, const std::string& text) {
  ctx.err << "zzh: marc: " << text << '\n';
  return false;
}

// The command line's choices as the records library takes them; false (usage) on a bad one.
bool make_options(const marc_command_options& given, marc_options& options, const context& ctx) {
  // This comes first because read_record_fields assigns the whole of options: anything set earlier
  // would be lost.
  const std::string fields = read_record_fields(given.marc21, given.names, given.into, "--into", options);
  if (!fields.empty()) return usage_error(ctx, fields);
  // An empty pinyin_code is what makes find_name skip the pinyin altogether. Without --pinyin the
  // defaults of the chosen MARC flavour stay.
  if (given.pinyin == "none") {
    options.pinyin_code.clear();
  } else if (!given.pinyin.empty()) {
    const auto pinyin = parse_subfield_ref(given.pinyin);
    if (!pinyin) return usage_error(ctx, "--pinyin takes a field/subfield pair such as 7019, or none");
    // With a tag set, find_name takes the pinyin from that field wherever it stands in the record,
    // no longer just from the 7XX heading that gave the name.
    options.pinyin_tag = pinyin->tag;
    options.pinyin_code = pinyin->code;
  }
  options.overwrite = given.overwrite;
  options.jobs = given.jobs;
  const std::map<std::string, marc_format> formats{{"iso2709", marc_format::iso2709},
                                                   {"marcxml", marc_format::marcxml}};
  // at() throws on an unknown key; check_member on both options keeps such values from getting
  // here. "auto" and "same" leave the optional unset: number_records then detects the input format
  // and gives the output the same one.
  if (given.from_format != "auto") options.from = formats.at(given.from_format);
  if (given.to_format != "same") options.to = formats.at(given.to_format);
  options.encoding = marc_encoding_name(given.encoding.empty() ? "utf-8" : given.encoding);
  if (options.encoding.empty()) return usage_error(ctx, "--encoding takes utf-8, gbk or gb18030");
  // Left empty, the output follows the input's encoding as it stands when the run starts, so it
  // also follows a later switch to GB18030 by check_records_encoding.
  if (!given.to_encoding.empty()) {
    options.to_encoding = marc_encoding_name(given.to_encoding);
    if (options.to_encoding.empty()) return usage_error(ctx, "--to-encoding takes utf-8, gbk or gb18030");
  }
  return true;
}

// The records whose number differs from the table's, as TSV or JSON lines on ctx.out, then the
// check's summary.
int report_check(const marc_run& run, const marc_command_options& given, const context& ctx) {
  row_writer writer(ctx.out, given.format);
  if (given.format == output_format::tsv) ctx.out << "record\t001\tname\texisting\tcomputed\tdefaulted\n";
  for (const auto& diff : run.differences) {
    const std::string position = std::to_string(diff.position);
    writer.write({{"record", position},
                  {"001", diff.control_number},
                  {"name", diff.name},
                  {"existing", diff.existing},
                  {"computed", diff.computed},
                  {"defaulted", diff.defaulted ? "yes" : "no"}});
  }
  const bool written = writer.finish();
  ctx.err << "zzh: " << check_summary(run) << '\n';
  // Differences are a result, not a failure: a check that lists some still returns 0, and 1 means
  // that the rows could not be written.
  return written ? 0 : 1;
}

// The file of records opened as a stream (a file of records may be larger than memory), its size
// for the progress (0: unknown), and, without --encoding, its encoding checked whole; false with the
// reason on ctx.err.
bool open_input(const marc_command_options& given, marc_options& options, std::ifstream& input,
                std::size_t& input_size, const context& ctx) {
  const auto in_path = path_from_utf8(given.in);
  input.open(in_path, std::ios::binary);
  // The error_code overload keeps file_size from throwing on something without a size, such as a
  // pipe; the size then counts as unknown.
  std::error_code size_error;
  const auto size = std::filesystem::file_size(in_path, size_error);
  // On Linux a directory can be opened as an ifstream and fails only when read, so it is refused
  // here. The stream is tested first, so a missing path never reaches is_directory.
  if (!input || std::filesystem::is_directory(in_path)) {
    ctx.err << "zzh: marc: cannot read " << given.in << '\n';
    return false;
  }
  input_size = size_error ? 0 : static_cast<std::size_t>(size);
  // A pipe is read once and not checked ahead; its records are judged one by one.
  return !given.encoding.empty() || !std::filesystem::is_regular_file(in_path) ||
         check_records_encoding(input, "marc", given.in,
                                given.to_encoding.empty() ? ", and written as GB18030" : "",
                                "nothing was numbered" + (given.out.empty() ? "" : ", " + given.out + " was not written"),
                                options.encoding, ctx);
}

int run_marc(const marc_command_options& given, const context& ctx) {
  // Exactly one of --check and OUT must be given. --check with OUT compares true with false and is
  // refused, as is neither (false with true); --check alone compares true with true and passes.
  if (given.check != given.out.empty()) {
    usage_error(ctx,
                given.check ? "--check writes nothing: give IN only" : "give IN and OUT (or --check IN)");
    return 2;
  }
  marc_options options;
  reading_hints hints;
  // OUT is compared with the input, the readings file and the data files before anything is opened
  // for writing, since the records are still being read while the output is produced.
  if (!given.check && !output_is_not_an_input("marc: ", given.out,
                                              with_data_files({given.in, given.readings.file}, given.data_dir, ctx), ctx))
    return 2;
  if (!make_options(given, options, ctx) || !load_reading_hints(given.readings, hints, ctx)) return 2;
  std::ifstream input;
  std::size_t input_size = 0;
  if (!open_input(given, options, input, input_size, ctx)) return 1;
  auto tables = open_tables(given.data_dir, ctx);
  if (!tables) return 1;
  session session(std::move(tables));
  batch_report names(name_messages(ctx));
  const report_sink items = item_messages(ctx);
  progress_bar bar(ctx.err, ctx.err_is_terminal);
  const marc_progress progress = [&bar](std::size_t done, std::size_t total) { bar.update(done, total); };
  // A null pointer stands for no hints in the numbering calls.
  const reading_hints* hints_in_use = hints.empty() ? nullptr : &hints;
  if (given.check) {
    const marc_run run =
        check_marc(input, input_size, options, session, hints_in_use, items, names, progress);
    // The bar shares ctx.err with the messages, so it is ended before the error or the summary is
    // printed.
    bar.finish();
    if (run.failed) {
      ctx.err << "zzh: marc: " << given.in << ": " << run.error << '\n';
      return 1;
    }
    return report_check(run, given, ctx);
  }
  // Declared outside the callback, so that the counts and the error are still there once
  // write_output_stream has returned.
  marc_run run;
  const bool written = write_output_stream(
      path_from_utf8(given.out),
      [&](std::ostream& out) {
        run = number_marc(input, input_size, options, session, hints_in_use, out, items, names, progress);
        bar.finish();
        return !run.failed;
      },
      ctx);
  // Tested before written, because a failed run makes the callback return false as well, and here
  // the reason can be named.
  if (run.failed) {
    ctx.err << "zzh: marc: " << given.in << ": " << run.error << "; " << given.out << " was not written\n";
    return 1;
  }
  if (!written) return 1;
  ctx.err << "zzh: " << marc_summary(run.counts) << '\n';
  // The output exists but is short of some records, as when a conversion cannot hold them; status
  // 1 lets a script notice this.
  if (run.incomplete) {
    ctx.err << "zzh: marc: " << given.out << " lacks the records left out above\n";
    return 1;
  }
  return 0;
}

// A MARCXML document whose declaration names an encoding other than UTF-8 is read in that encoding,
// as XML has it. The stream is wound back.
bool declared_xml_encoding(std::istream& input) {
  // Only the first 512 bytes are looked at, so a declaration has to begin within them to be found.
  std::string head(512, '\0');
  input.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(input.gcount()));
  // A file shorter than the block sets eofbit and failbit, and seekg does nothing while failbit is
  // set, so the state is cleared first.
  input.clear();
  input.seekg(0);
  const auto start = head.find("<?xml");
  // Only white space and the bytes of a UTF-8 byte order mark may come before the declaration;
  // "<?xml" inside the text of an ISO 2709 record does not count.
  if (start == std::string::npos || head.find_first_not_of(" \t\r\n\xEF\xBB\xBF") != start) return false;
  const auto end = head.find("?>", start);
  // The search stops at "?>", so an encoding attribute further down is not taken for the
  // declaration's. In <?xml version="1.0" encoding="GBK"?> the word is at 20, the opening quote at
  // 29 and the closing one at 33, which leaves GBK.
  const auto at = head.substr(start, end == std::string::npos ? std::string::npos : end - start).find("encoding");
  if (at == std::string::npos) return false;
  const auto quote = head.find_first_of("\"'", start + at);
  if (quote == std::string::npos) return false;
  const auto close = head.find(head[quote], quote + 1);
  if (close == std::string::npos) return false;
  const std::string name = marc_encoding_name(head.substr(quote + 1, close - quote - 1));
  // A name that marc_encoding_name does not know comes back empty and so also counts as other than
  // UTF-8.
  return name != "utf-8";
}

}  // namespace

// True means go on, false means that the reason has been printed. encoding is changed only when
// the file is accepted as GB18030. The stream must be seekable: it is read through, then wound
// back for the reader.
bool check_records_encoding(std::istream& input, std::string_view command, const std::string& file,
                            std::string_view written, const std::string& not_done, std::string& encoding,
                            const context& ctx) {
  if (declared_xml_encoding(input)) return true;
  const whole_file_encoding found = check_whole_file(input);
  input.clear();
  input.seekg(0);
  // A read error is judged first, as the other findings would rest on part of the file.
  if (found.unreadable) {
    ctx.err << "zzh: " << command << ": cannot read " << file << '\n';
    return false;
  }
  if (found.utf8) return true;
  // This has to come before the GB18030 case: UTF-8 Chinese text often decodes as GB18030 without
  // an error, so a mixed file could pass there and have its UTF-8 records garbled.
  if (found.mixed) {
    // Each record would have to be guessed on its own, and the output would have no one encoding.
    ctx.err << "zzh: " << command << ": " << file << ": records in more than one encoding: the record at byte "
            << found.utf8_record_at << " is UTF-8, but the file is not (at byte " << found.bad_utf8_at
            << "); " << not_done << " (--encoding utf-8 or --encoding gbk reads every record in that one)\n";
    return false;
  }
  if (found.gb18030) {
    encoding = "gb18030";
    ctx.err << "zzh: " << command << ": " << file
            << " is not valid UTF-8 but reads as GB18030 throughout: read as GB18030" << written
            << " (--encoding utf-8 reads it as UTF-8 instead)\n";
    return true;
  }
  ctx.err << "zzh: " << command << ": " << file << ": not valid UTF-8 (at byte " << found.bad_utf8_at
          << ") nor GB18030; " << not_done
          << " (records from Chinese library systems are often GBK or GB18030: --encoding gbk)\n";
  return false;
}

// Returns the usage message, or an empty string when all is well; printing is left to the caller.
// On an error options is already partly filled and should not be used.
std::string read_record_fields(bool marc21, const std::string& names, const std::string& number,
                               std::string_view number_option, marc_options& options) {
  // The defaults come first and each option given replaces its own part whole: --marc21 with
  // --into 099a keeps the names 100a,110a,245c and changes only the target.
  options = marc21 ? marc_options::marc21() : marc_options{};
  if (!names.empty()) {
    const auto refs = parse_subfield_ref_list(names);
    if (!refs) return "--name takes field/subfield pairs such as 701a,711a,200f";
    options.names = *refs;
  }
  if (!number.empty()) {
    const auto ref = parse_subfield_ref(number);
    // Tags 001 to 009 are control fields, which have no subfields, so 001a is refused here before
    // any record is read.
    if (!ref || ref->tag.starts_with("00"))
      return std::string(number_option) + " takes one data field and subfield such as 905e";
    options.into = *ref;
  }
  return {};
}

command add_marc_command(CLI::App& root, const context& ctx) {
  // Shared ownership keeps the options alive after this function returns: the parser fills them
  // later and the callback holds a copy of the pointer. ctx is captured by reference and must
  // outlive the command.
  auto options = std::make_shared<marc_command_options>();
  auto* app = &add_command(root, "marc", marc_program_command.description);
  add_data_option(*app, options->data_dir);
  add_option(*app, "IN", options->in, "records to number").required();
  // Not marked as required, because --check takes no OUT; run_marc judges the combination.
  add_option(*app, "OUT", options->out, "where the numbered records go");
  add_flag(*app, "--marc21", options->marc21, "MARC21 defaults: --name 100a,110a,245c --into 090b");
  add_option(*app, "--name", options->names,
             "where the name is: field/subfield pairs in order (CNMARC 701a,711a,200f)");
  add_option(*app, "--into", options->into, "where the number goes (CNMARC 905e)");
  add_option(*app, "--pinyin", options->pinyin,
             "where the name's pinyin is (default: $9 of a 7XX name heading; none)");
  add_flag(*app, "--overwrite", options->overwrite, "replace a number already in the target subfield");
  add_flag(*app, "--check", options->check,
           "write nothing; list records whose number differs from the table's");
  add_option(*app, "--from-format", options->from_format, "auto, iso2709 or marcxml")
      .check_member({"auto", "iso2709", "marcxml"});
  add_option(*app, "--to-format", options->to_format, "same, iso2709 or marcxml")
      .check_member({"same", "iso2709", "marcxml"});
  add_option(*app, "--encoding", options->encoding,
             "the records' character set: utf-8, gbk or gb18030 (default: UTF-8, or GB18030 when the "
             "whole file reads as such)");
  add_option(*app, "--to-encoding", options->to_encoding,
             "the output's character set (default: the input's)");
  add_format_option(*app, options->format);
  add_reading_options(*app, options->readings);
  // The range starts at 1, so the initial 0 can only mean that --jobs was not given.
  add_option(*app, "--jobs", options->jobs, "threads that number names (default: one per processor)")
      .check_range(std::size_t{1}, max_batch_jobs);
  return {app, [options, &ctx] { return run_marc(*options, ctx); }, marc_program_command.usage};
}

}  // namespace zzh::cli
