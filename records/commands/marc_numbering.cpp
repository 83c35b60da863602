// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "records/commands/marc_numbering.h"

#include <memory>

#include "engine/batch_runner.h"
#include "engine/catalogue_number.h"
#include "engine/name_preparation.h"
#include "records/commands/summary_text.h"
#include "records/formats/iso2709_reader.h"
#include "records/formats/marc_reader.h"
#include "records/formats/marcxml_reader.h"
#include "records/formats/record_writers.h"
#include "util/text_utils.h"

namespace zzh {

namespace {

struct found_name {
  std::size_t field = 0;
  std::string text;
  std::string pinyin;
  name_form form = name_form::name;
  batch_name prepared;  // prepared once, here, and numbered as it is
};

// The first name of the list that holds one: a subfield whose prepared form keeps a Chinese
// character (a romanised or empty heading is no usable name); of a statement of responsibility,
// its first author's heading.
std::optional<found_name> find_name(const marc_record& record, const marc_options& options) {
  for (const auto& ref : options.names) {
    const name_form form = is_statement_of_responsibility(ref) ? name_form::statement : name_form::name;
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
      const marc_field& field = record.fields[i];
      if (field.control || field.tag != ref.tag) continue;
      const marc_subfield* sub = field.subfield(ref.code);
      if (!sub) continue;
      found_name name{i, sub->data, {}, form, {}};
      prepare_batch_name(utf8_to_u16(sub->data), form, name.prepared);
      if (!name.prepared.gives_name()) continue;
      if (!options.pinyin_code.empty()) {
        // By default only a name heading (7XX) gives its own pinyin: CNMARC's 200$9 is the title's.
        if (options.pinyin_tag.empty() ? field.tag.starts_with("7") : options.pinyin_tag == field.tag) {
          if (const auto* py = field.subfield(options.pinyin_code)) name.pinyin = py->data;
        } else {
          for (const auto& other : record.fields) {
            const marc_subfield* py = other.control || other.tag != options.pinyin_tag
                                             ? nullptr
                                             : other.subfield(options.pinyin_code);
            if (py) {
              name.pinyin = py->data;
              break;
            }
          }
        }
      }
      return name;
    }
  }
  return std::nullopt;
}

std::string where(const marc_record& record) {
  std::string where = "record " + std::to_string(record.position);
  where += record.line > 0 ? " at line " + std::to_string(record.line)
                              : " at byte " + std::to_string(record.offset);
  const auto id = record.control("001");
  if (!id.empty()) where += " (001 " + std::string(id) + ")";
  return where;
}

std::string subfield_ref_list(const std::vector<subfield_ref>& refs) {
  std::string text;
  for (const auto& ref : refs) text += (text.empty() ? "" : ",") + ref.text();
  return text;
}

// The edits that put the number into every field with the target tag whose subfield is empty or
// missing (or holds a number, with overwrite); a new field when the record has none. A new subfield
// goes before the first one with a later code, so $d$f gets $e between them.
std::vector<marc_edit> number_edits(const marc_record& record, const marc_options& options,
                                    const std::string& number, bool& kept) {
  std::vector<marc_edit> edits;
  kept = false;
  bool any_target = false;
  for (std::size_t i = 0; i < record.fields.size(); ++i) {
    const marc_field& field = record.fields[i];
    if (field.control || field.tag != options.into.tag) continue;
    any_target = true;
    const auto& subs = field.subfields;
    std::size_t sub = 0;
    while (sub < subs.size() && subs[sub].code != options.into.code) ++sub;
    if (sub < subs.size()) {
      if (!subs[sub].data.empty() && !options.overwrite) {
        kept = true;
        continue;
      }
      edits.push_back({marc_edit::kind::replace, i, sub, {}, {}, number});
    } else {
      std::size_t at = 0;
      while (at < subs.size() && subs[at].code <= options.into.code) ++at;
      edits.push_back({marc_edit::kind::insert, i, at, {}, options.into.code, number});
    }
  }
  if (!any_target) {
    std::size_t at = 0;
    while (at < record.fields.size() && record.fields[at].tag <= options.into.tag) ++at;
    edits.push_back(
        {marc_edit::kind::add_field, at, 0, options.into.tag, options.into.code, number});
  }
  if (!edits.empty()) kept = false;
  return edits;
}

// The first existing number of the target subfield, "" when none.
std::string existing_number(const marc_record& record, const marc_options& options) {
  for (const auto& field : record.fields) {
    if (field.control || field.tag != options.into.tag) continue;
    const marc_subfield* sub = field.subfield(options.into.code);
    if (sub && !trim_spaces(utf8_to_u16(sub->data)).empty()) return sub->data;
  }
  return {};
}

// Whether a catalogue's value holds the author number `number`: the value's author number (its
// letter and digits, a rare surname's .91; what follows, :2, /3, (2), a volume mark, is not part of
// it), or the whole value when it starts with none.
bool same_author_number(const std::string& value, const std::u16string& number) {
  if (const auto parsed = parse_catalogue_number(value)) return parsed->text() == number;
  return trim_spaces(utf8_to_u16(value)) == number;
}

// One record on its way through a run: read on the main thread, its fields read and its name
// numbered on a worker, then reported and written in order on the main thread.
struct record_work {
  enum class outcome { unreadable, damaged, without_name, kept, without_number, numbered, unchecked, checked };
  marc_record record;
  outcome what = outcome::numbered;
  std::optional<found_name> name;
  std::string existing;
  std::vector<marc_edit> edits;
  number_result result;
  hint_outcome hint;
  prepared_record prepared;  // what the writer made ready on the worker
  bool bad_utf8 = false;     // a name subfield is not valid UTF-8

  // What the record before left, cleared for the next one read into this place.
  void clear() {
    name.reset();
    existing.clear();
    edits.clear();
    hint = {};
    prepared.clear();
    bad_utf8 = false;
  }
};

// A control field is no place for a number: it would be rewritten as a subfield it never had.
void refuse_control_target(marc_record& record, const marc_options& options) {
  for (const auto& field : record.fields)
    if (field.control && field.tag == options.into.tag && !record.damaged) {
      record.damaged = true;
      record.damage = field.tag + " is a control field, not a place for the number";
    }
}

// Whether a name subfield holds bytes that are not UTF-8: a GBK record read as UTF-8 has no
// Chinese name left, which is worth a hint.
bool has_bad_utf8_name(const marc_record& record, const marc_options& options) {
  bool bad = false;
  for (const auto& ref : options.names)
    for (const auto& field : record.fields)
      if (!field.control && field.tag == ref.tag)
        if (const auto* sub = field.subfield(ref.code))
          if (utf8_to_u16(sub->data).find(u'\uFFFD') != std::u16string::npos &&
              sub->data.find("\xEF\xBF\xBD") == std::string::npos)
            bad = true;
  return bad;
}

// Everything about one record that needs no order: its fields (read by the worker's own parser for
// ISO 2709, nullptr otherwise), its name, the number, the edits, and what the writer (nullptr when
// checking) makes ready of them.
void work_on(record_work& work, batch_worker& worker, marc_iso2709_parser* parser, const marc_options& options,
             const reading_hints* hints, const record_writer* writer, bool check) {
  if (parser && !parser->parse(work.record)) {
    work.what = record_work::outcome::unreadable;
    return;
  }
  marc_record& record = work.record;
  refuse_control_target(record, options);
  if (record.damaged) {
    work.what = record_work::outcome::damaged;
    return;
  }
  work.name = find_name(record, options);
  if (!work.name) {
    work.what = record_work::outcome::without_name;
    work.bad_utf8 = has_bad_utf8_name(record, options);
    return;
  }
  work.existing = existing_number(record, options);
  bool kept = false;
  if (check) {
    if (work.existing.empty()) {
      work.what = record_work::outcome::unchecked;
      return;
    }
  } else {
    work.edits = number_edits(record, options, "", kept);
    if (kept) {
      work.what = record_work::outcome::kept;
      return;
    }
  }
  // No record shows the process text: the worker's own result keeps it for its next name.
  copy_without_process(
      worker.number(work.name->prepared, hint_chooser(utf8_to_u16(work.name->pinyin), hints, work.hint)),
      work.result);
  if (check) {
    work.what = record_work::outcome::checked;
    return;
  }
  if (work.result.number.empty()) {
    work.what = record_work::outcome::without_number;
    return;
  }
  const std::string number = u16_to_utf8(work.result.number);
  for (auto& edit : work.edits) edit.value = number;
  work.what = record_work::outcome::numbered;
  if (writer) writer->prepare(record, work.edits, work.prepared);
}

// Where a run's records come from: a stream (read a window at a time) or bytes in memory.
struct marc_input {
  std::istream* stream = nullptr;
  std::string_view memory;
  std::size_t size = 0;  // for the progress
};

// The format of the input: detected from its first bytes that are not white space. A stream is
// read that far, into head, for the reader to start from (a pipe cannot be wound back).
marc_format detect_input_format(const marc_input& input, std::string& head) {
  if (!input.stream) return detect_marc_format(input.memory);
  char block[4096];
  while (*input.stream) {
    input.stream->read(block, sizeof block);
    head.append(block, static_cast<std::size_t>(input.stream->gcount()));
    std::string_view rest = head;
    if (rest.starts_with(utf8_byte_order_mark))
      rest.remove_prefix(utf8_byte_order_mark.size());
    else if (utf8_byte_order_mark.starts_with(rest))
      continue;
    if (rest.find_first_not_of(" \t\r\n\v\f") != std::string_view::npos) break;
  }
  return detect_marc_format(head);
}

// The input's format and character set, and the output's.
struct record_formats {
  marc_format from = marc_format::iso2709, to = marc_format::iso2709;
  std::string from_encoding, to_encoding;
  bool same() const { return from == to && from_encoding == to_encoding; }
};

// The run's reader, and its writer (none when checking) in the way the formats ask: the input's
// own format and character set edited in place, any other written anew through YAZ.
struct record_files {
  std::unique_ptr<marc_reader> reader;
  iso2709_reader* iso = nullptr;  // ISO 2709: the records' fields are read on the workers
  std::unique_ptr<record_writer> writer;
  std::string error;  // the output's character set cannot be written
};

record_files open_record_files(const marc_input& input, std::string head, const record_formats& formats,
                               const byte_sink* output) {
  record_files files;
  const bool edit = output && formats.same();
  const std::string& encoding = formats.from_encoding;
  if (formats.from == marc_format::iso2709) {
    auto reader = input.stream ? std::make_unique<iso2709_reader>(*input.stream, encoding, std::move(head))
                               : std::make_unique<iso2709_reader>(input.memory, encoding);
    files.iso = reader.get();
    if (edit) files.writer = std::make_unique<iso2709_edit_writer>(*reader, *output);
    files.reader = std::move(reader);
  } else {
    auto reader = input.stream ? std::make_unique<marcxml_reader>(*input.stream, encoding, std::move(head))
                               : std::make_unique<marcxml_reader>(input.memory, encoding);
    if (edit && !reader->failed())
      files.writer = std::make_unique<marcxml_edit_writer>(reader->document(), *output);
    files.reader = std::move(reader);
  }
  if (output && !formats.same()) {
    auto writer = std::make_unique<yaz_conversion_writer>(formats.to, formats.to_encoding, *output);
    if (!writer->ok()) files.error = "the character set " + formats.to_encoding + " cannot be written";
    files.writer = std::move(writer);
  }
  return files;
}

// One run over the records: they are read, reported and written in record order on this thread,
// and their fields read and their names numbered on the runner's workers, each with its own
// session over the shared tables and, for ISO 2709, its own parser.
class numbering_pass {
 public:
  numbering_pass(const marc_options& options, const reading_hints* hints, const report_sink& report,
                 batch_report& names, const marc_progress& progress, const marc_input& input,
                 const record_formats& formats, bool check)
      : m_options(options),
        m_hints(hints),
        m_report(report),
        m_names(names),
        m_progress(progress),
        m_input_size(input.size),
        m_formats(formats),
        m_check(check) {}

  marc_run run(session& numbering, record_files& files) {
    m_files = &files;
    // On one worker each record is written as soon as it is read, while it is still in the
    // processor's cache. A record read into its fields takes several times its bytes: chunks of
    // 16 KiB of records keep the window of records under way at some megabytes on any count of
    // workers.
    batch_runner<record_work> runner(numbering.shared_tables(), batch_jobs(m_options.jobs),
                                     {1024, std::size_t{1} << 14});
    m_parsers.resize(runner.workers());
    // A record's weight is its bytes, so that a window of records holds a bounded part of the input.
    runner.run([this](record_work& work) { return read(work); },
               [this](batch_worker& worker, record_work& work) { number(worker, work); },
               [this](record_work& work) { emit(work); }, {},
               [](const record_work& work) { return work.record.raw.size() + 1; });
    if (m_run.failed) return m_run;
    if (files.reader->failed()) {
      m_run.failed = true;
      m_run.error = files.reader->error();
      return m_run;
    }
    if (files.writer) files.writer->finish();
    return m_run;
  }

 private:
  // An unreadable record ends the run: nothing after it is read, and nothing more is taken.
  bool read(record_work& work) {
    if (m_run.failed) return false;
    marc_record& record = work.record;
    if (!(m_files->iso ? m_files->iso->next_unparsed(record) : m_files->reader->next(record))) return false;
    work.clear();
    return true;
  }

  void number(batch_worker& worker, record_work& work) {
    auto& parser = m_parsers[worker.index()];
    if (m_files->iso && !parser) parser = std::make_unique<marc_iso2709_parser>(m_formats.from_encoding);
    work_on(work, worker, parser.get(), m_options, m_hints, m_files->writer.get(), m_check);
  }

  void emit(record_work& work) {
    if (m_run.failed) return;
    marc_record& record = work.record;
    if (work.what == record_work::outcome::unreadable) {
      m_run.failed = true;
      m_run.error = iso2709_reader::unreadable(record);
      return;
    }
    ++m_run.counts.read;
    if (m_progress) m_progress(record.offset + record.raw.size(), m_input_size);
    report_name(work);
    // On a conversion, a record is written whole or not at all: one that cannot be read without
    // doubt, or whose fields the other format or character set cannot hold, is left out and makes
    // the run incomplete.
    if (m_files->writer)
      if (const auto why = m_files->writer->left_out(record)) {
        leave_out(record, *why);
        return;
      }
    count(work);
    if (!m_check) write(work);
  }

  // The name a numbered or checked record gave, on the names' report.
  void report_name(const record_work& work) {
    const bool numbered = work.what == record_work::outcome::numbered ||
                          work.what == record_work::outcome::without_number ||
                          work.what == record_work::outcome::checked;
    if (!numbered) return;
    const marc_record& record = work.record;
    m_names.add(batch_item{u"record", static_cast<long>(record.position)}, utf8_to_u16(work.name->text),
                work.result);
    if (work.hint.unmatched) {
      ++m_run.counts.hint_unmatched;
      say({where(record), u16_to_utf8(unmatched_hint_text(work.hint, work.result))});
    }
  }

  // The record's outcome counted and reported; a numbered record is counted when it is written.
  void count(const record_work& work) {
    const marc_record& record = work.record;
    // --check writes nothing, so its messages say nothing of what is written.
    const std::string unchanged = m_check ? "" : "; written unchanged";
    switch (work.what) {
      case record_work::outcome::unreadable:  // stopped the run
      case record_work::outcome::unchecked:
      case record_work::outcome::numbered:
        break;
      case record_work::outcome::damaged:
        ++m_run.counts.damaged;
        say({where(record), "damaged (" + record.damage + ")" + unchanged});
        break;
      case record_work::outcome::without_name:
        ++m_run.counts.without_name;
        say({where(record), "no name in " + subfield_ref_list(m_options.names) + unchanged});
        if (work.bad_utf8 && !m_hinted && m_formats.from_encoding == "utf-8") {
          m_hinted = true;
          say({where(record),
               "its name is not valid UTF-8 (records from Chinese library systems are often GBK or GB18030: "
               "--encoding gbk)"});
        }
        break;
      case record_work::outcome::kept:
        ++m_run.counts.kept;
        break;
      case record_work::outcome::without_number:
        ++m_run.counts.without_number;
        say({where(record), "written unchanged"});
        break;
      case record_work::outcome::checked:
        ++m_run.checked;
        if (!same_author_number(work.existing, work.result.number))
          m_run.differences.push_back({record.position, std::string(record.control("001")), work.name->text,
                                       work.existing, u16_to_utf8(work.result.number),
                                       work.result.reading_choice == number_result::choice::defaulted});
        break;
    }
  }

  // The record written, with its number when it was numbered.
  void write(record_work& work) {
    static const std::vector<marc_edit> no_edits;
    const bool numbered = work.what == record_work::outcome::numbered;
    std::string error;
    marc_record& record = work.record;
    const auto written = m_files->writer->write(record, numbered ? work.edits : no_edits, work.prepared, error);
    if (written == record_writer::written::left_out) {
      leave_out(record, error);
      return;
    }
    if (written == record_writer::written::unchanged) say({where(record), error + "; written unchanged"});
    if (!numbered) return;
    if (written == record_writer::written::unchanged) {
      ++m_run.counts.without_number;
      return;
    }
    ++m_run.counts.numbered;
    if (work.result.reading_choice == number_result::choice::defaulted) ++m_run.counts.defaulted;
  }

  void leave_out(const marc_record& record, const std::string& why) {
    ++m_run.counts.damaged;
    m_run.incomplete = true;
    say({where(record), "damaged (" + why + "); left out of the output"});
  }

  void say(const report_item& item) const {
    if (m_report) m_report(item);
  }

  const marc_options& m_options;
  const reading_hints* m_hints;
  const report_sink& m_report;
  batch_report& m_names;
  const marc_progress& m_progress;
  std::size_t m_input_size;
  record_formats m_formats;
  bool m_check;
  record_files* m_files = nullptr;
  std::vector<std::unique_ptr<marc_iso2709_parser>> m_parsers;
  bool m_hinted = false;
  marc_run m_run;
};

marc_run number_records(const marc_input& input, const marc_options& options, session& numbering,
             const reading_hints* hints, const byte_sink* output, const report_sink& report,
             batch_report& names, const marc_progress& progress) {
  record_formats formats;
  formats.from_encoding = marc_encoding_name(options.encoding.empty() ? "utf-8" : options.encoding);
  formats.to_encoding =
      options.to_encoding.empty() ? formats.from_encoding : marc_encoding_name(options.to_encoding);
  if (formats.from_encoding.empty() || formats.to_encoding.empty()) {
    marc_run failed;
    failed.failed = true;
    failed.error = "unknown character set (utf-8, gbk or gb18030)";
    return failed;
  }
  std::string head;
  formats.from = options.from ? *options.from : detect_input_format(input, head);
  formats.to = options.to.value_or(formats.from);
  record_files files = open_record_files(input, std::move(head), formats, output);
  if (!files.error.empty()) {
    marc_run failed;
    failed.failed = true;
    failed.error = files.error;
    return failed;
  }
  numbering_pass pass(options, hints, report, names, progress, input, formats, output == nullptr);
  return pass.run(numbering, files);
}

}  // namespace

std::string marc_name(const marc_record& record, const marc_options& options) {
  const auto name = find_name(record, options);
  if (!name) return {};
  // Of a statement of responsibility, the heading that is numbered.
  if (name->form == name_form::statement) return u16_to_utf8(name->prepared.preparation.heading);
  return name->text;
}

std::string marc_number(const marc_record& record, const marc_options& options) {
  return existing_number(record, options);
}

bool is_statement_of_responsibility(const subfield_ref& ref) {
  return (ref.tag == "200" && (ref.code == "f" || ref.code == "g")) || (ref.tag == "245" && ref.code == "c");
}

marc_options marc_options::marc21() {
  marc_options options;
  options.names = {{"100", "a"}, {"110", "a"}, {"245", "c"}};
  options.into = {"090", "b"};
  options.pinyin_code.clear();
  return options;
}

marc_run number_marc(std::string_view input, const marc_options& options, session& numbering,
                     const reading_hints* hints, std::string& out, const report_sink& report,
                     batch_report& names, const marc_progress& progress) {
  const byte_sink sink(out);
  return number_records({nullptr, input, input.size()}, options, numbering, hints, &sink, report, names,
                        progress);
}

marc_run number_marc(std::istream& input, std::size_t input_size, const marc_options& options,
                     session& numbering, const reading_hints* hints, std::ostream& output, const report_sink& report,
                     batch_report& names, const marc_progress& progress) {
  const byte_sink sink(output);
  return number_records({&input, {}, input_size}, options, numbering, hints, &sink, report, names, progress);
}

marc_run check_marc(std::string_view input, const marc_options& options, session& numbering,
                    const reading_hints* hints, const report_sink& report, batch_report& names,
                    const marc_progress& progress) {
  return number_records({nullptr, input, input.size()}, options, numbering, hints, nullptr, report, names,
                        progress);
}

marc_run check_marc(std::istream& input, std::size_t input_size, const marc_options& options,
                    session& numbering, const reading_hints* hints, const report_sink& report, batch_report& names,
                    const marc_progress& progress) {
  return number_records({&input, {}, input_size}, options, numbering, hints, nullptr, report, names,
                        progress);
}

std::string marc_summary(const marc_counts& counts) {
  std::string line = count_text(counts.read, "record read", "records read");
  line += outcome_counts_text(counts.numbered, counts.kept, counts.without_name, counts.without_number);
  line += ", " + std::to_string(counts.damaged) + " damaged";
  line += reading_counts_text(counts.defaulted, counts.hint_unmatched);
  return line;
}

std::string check_summary(const marc_run& run) {
  return count_text(run.counts.read, "record read", "records read") + ", " + std::to_string(run.checked) +
         " checked, " + std::to_string(run.differences.size()) + " differing, " +
         std::to_string(run.counts.without_name) + " without name, " + std::to_string(run.counts.damaged) +
         " damaged";
}

}  // namespace zzh
