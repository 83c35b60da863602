// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "records/marc_numbering.h"

#include <algorithm>
#include <memory>
#include <thread>

#include "engine/guf_get_zzh.h"
#include "records/marc_reader.h"
#include "records/iso2709_editor.h"
#include "records/marcxml_editor.h"
#include "records/yaz_writer.h"
#include "records/summary_text.h"
#include "util/text_utils.h"

namespace zzh {

namespace {

// Computes a number from the name in each MARC record and either writes it into the target
// subfield or compares it with the number already there. Both public entry points call run(), and
// a null output pointer selects the comparison. run() reads records in chunks on the calling
// thread, work_on() finds the name, plans the edits and computes the number on several workers,
// and emit() then counts, reports and writes in record order. Each worker has its own session and
// parser and touches only its own slots of the chunk.
struct found_name {
  std::size_t field = 0;
  std::string text;
  std::string pinyin;
};

// The first name of the list that holds one: a subfield whose prepared form keeps a Chinese
// character (a romanised or empty heading is no usable name).
std::optional<found_name> find_name(const marc_record& record, const marc_options& options) {
  // The list sets the priority, not the order in the record: with 100$a listed before 110$a, a
  // usable 100 wins even when a 110 stands earlier.
  for (const auto& lo_ref : options.names) {
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
      const marc_field& lo_field = record.fields[i];
      if (lo_field.control || lo_field.tag != lo_ref.tag) continue;
      const marc_subfield* lp_sub = lo_field.subfield(lo_ref.code);
      // Only the first subfield with this code is tried in a field; when it is unusable, the
      // search moves on to the next field with the tag.
      if (!lp_sub || prepare_author_name(utf8_to_u16(lp_sub->data), true).empty()) continue;
      found_name lo_name{i, lp_sub->data, {}};
      if (!options.pinyin_code.empty()) {
        // By default only a name heading (7XX) gives its own pinyin: CNMARC's 200$9 is the title's.
        if (options.pinyin_tag.empty() ? lo_field.tag.starts_with("7") : options.pinyin_tag == lo_field.tag) {
          // A heading without the pinyin subfield leaves the pinyin empty; no other field is
          // tried.
          if (const auto* lp_py = lo_field.subfield(options.pinyin_code)) lo_name.pinyin = lp_py->data;
        } else {
          // With a fixed pinyin tag, the first field of that tag that has the subfield supplies
          // the pinyin, whichever field gave the name.
          for (const auto& lo_other : record.fields) {
            const marc_subfield* lp_py = lo_other.control || lo_other.tag != options.pinyin_tag
                                             ? nullptr
                                             : lo_other.subfield(options.pinyin_code);
            if (lp_py) {
              lo_name.pinyin = lp_py->data;
              break;
            }
          }
        }
      }
      return lo_name;
    }
  }
  return std::nullopt;
}

// Locates a record for the report, e.g. "record 3 at byte 1200 (001 12345)". The reader leaves
// line at 0 for ISO 2709, which selects the byte offset; MARCXML records have a line number
// instead.
std::string where(const marc_record& record) {
  std::string ls_where = "record " + std::to_string(record.position);
  ls_where += record.line > 0 ? " at line " + std::to_string(record.line)
                              : " at byte " + std::to_string(record.offset);
  const auto ls_id = record.control("001");
  if (!ls_id.empty()) ls_where += " (001 " + std::string(ls_id) + ")";
  return ls_where;
}

std::string readings_text(const number_result& result) {
  std::string ls_text;
  for (const auto& ls_reading : result.readings)
    ls_text += (ls_text.empty() ? "" : ", ") + u16_to_utf8(ls_reading);
  return ls_text;
}

std::string subfield_ref_list(const std::vector<subfield_ref>& refs) {
  std::string ls_text;
  for (const auto& lo_ref : refs) ls_text += (ls_text.empty() ? "" : ",") + lo_ref.text();
  return ls_text;
}

// The edits that put the number into every field with the target tag whose subfield is empty or
// missing (or holds a number, with overwrite); a new field when the record has none. A new subfield
// goes before the first one with a later code, so $d$f gets $e between them.
std::vector<marc_edit> number_edits(const marc_record& record, const marc_options& options,
                                    const std::string& as_number, bool& lb_kept) {
  std::vector<marc_edit> lo_edits;
  lb_kept = false;
  bool lb_any_target = false;
  for (std::size_t i = 0; i < record.fields.size(); ++i) {
    const marc_field& lo_field = record.fields[i];
    if (lo_field.control || lo_field.tag != options.into.tag) continue;
    lb_any_target = true;
    const auto& lo_subs = lo_field.subfields;
    std::size_t li_sub = 0;
    while (li_sub < lo_subs.size() && lo_subs[li_sub].code != options.into.code) ++li_sub;
    if (li_sub < lo_subs.size()) {
      // The flag is provisional: a later field with the same tag may still take the number. A
      // subfield holding only spaces counts as filled here.
      if (!lo_subs[li_sub].data.empty() && !options.overwrite) {
        lb_kept = true;
        continue;
      }
      lo_edits.push_back({marc_edit::kind::replace, i, li_sub, {}, {}, as_number});
    } else {
      std::size_t li_at = 0;
      while (li_at < lo_subs.size() && lo_subs[li_at].code <= options.into.code) ++li_at;
      // The indexes refer to the record before any edit. Each field gets at most one edit, so one
      // insertion cannot shift the position used by another.
      lo_edits.push_back({marc_edit::kind::insert, i, li_at, {}, options.into.code, as_number});
    }
  }
  if (!lb_any_target) {
    // The new field goes before the first one with a greater tag: for target 690 and fields 001,
    // 200, 701 the index is 2. Tags compare as text.
    std::size_t li_at = 0;
    while (li_at < record.fields.size() && record.fields[li_at].tag <= options.into.tag) ++li_at;
    lo_edits.push_back(
        {marc_edit::kind::add_field, li_at, 0, options.into.tag, options.into.code, as_number});
  }
  // A record counts as kept only when none of its target fields takes the number. With one filled
  // and one empty target field there is one edit, so the record is numbered and the filled field
  // stays as it is.
  if (!lo_edits.empty()) lb_kept = false;
  return lo_edits;
}

// The first existing number of the target subfield, "" when none.
std::string existing_number(const marc_record& record, const marc_options& options) {
  for (const auto& lo_field : record.fields) {
    if (lo_field.control || lo_field.tag != options.into.tag) continue;
    const marc_subfield* lp_sub = lo_field.subfield(options.into.code);
    // Blank subfields are passed over in favour of a later field. The text is returned untrimmed,
    // so a difference shows it as stored.
    if (lp_sub && !trim_spaces(utf8_to_u16(lp_sub->data)).empty()) return lp_sub->data;
  }
  return {};
}

// One record on its way through a run: read on the main thread, its fields read and its name
// numbered on a worker, then reported and written in order on the main thread.
struct record_work {
  // kept belongs to writing: the target already holds a number. unchecked and checked belong to
  // checking: the record has no number to compare, or it has been compared.
  enum class outcome { damaged, without_name, kept, without_number, numbered, unchecked, checked };
  marc_record record;
  outcome what = outcome::numbered;
  std::optional<found_name> name;
  std::string existing;
  // Planned with empty values; work_on() fills in the number once it is known.
  std::vector<marc_edit> edits;
  number_result result;
  hint_outcome hint;
  std::string edited;  // ISO 2709 kept in its format: the edited record's bytes
  std::string edit_error;
  bool bad_utf8 = false;  // a name subfield is not valid UTF-8
};

// The parser stays null for MARCXML, whose fields the reader has already filled in on the main
// thread.
struct worker {
  session numbering;
  std::unique_ptr<marc_iso2709_parser> parser;  // ISO 2709: reads the fields of its records
};

// Everything about one record that needs no order: its fields, its name, the number, the edits.
void work_on(record_work& work, worker& lo_worker, const marc_options& options, const reading_hints* hints,
             bool lb_check, bool lb_edit_bytes) {
  // This must come before the damage test: for ISO 2709 the reader only located the record, and
  // parsing is what fills the fields and sets the damaged flag.
  if (lo_worker.parser) lo_worker.parser->parse(work.record);
  const marc_record& lo_record = work.record;
  if (lo_record.damaged) {
    work.what = record_work::outcome::damaged;
    return;
  }
  work.name = find_name(lo_record, options);
  if (!work.name) {
    // U+FFFD in the converted text but not in the original bytes means that the conversion
    // produced it, so the bytes were not valid UTF-8. A record that really stores U+FFFD is not
    // flagged.
    work.what = record_work::outcome::without_name;
    // A GBK record read as UTF-8 has no Chinese name left: worth a hint.
    for (const auto& lo_ref : options.names)
      for (const auto& lo_field : lo_record.fields)
        if (!lo_field.control && lo_field.tag == lo_ref.tag)
          if (const auto* lp_sub = lo_field.subfield(lo_ref.code))
            if (utf8_to_u16(lp_sub->data).find(u'\uFFFD') != std::u16string::npos &&
                lp_sub->data.find("\xEF\xBF\xBD") == std::string::npos)
              work.bad_utf8 = true;
    return;
  }
  work.existing = existing_number(lo_record, options);
  bool lb_kept = false;
  if (lb_check) {
    if (work.existing.empty()) {
      work.what = record_work::outcome::unchecked;
      return;
    }
  } else {
    // Planning the edits before the number is known lets a kept record skip the numbering
    // altogether.
    work.edits = number_edits(lo_record, options, "", lb_kept);
    if (lb_kept) {
      work.what = record_work::outcome::kept;
      return;
    }
  }
  work.result = lo_worker.numbering.number_in_batch(
      utf8_to_u16(work.name->text), hint_chooser(utf8_to_u16(work.name->pinyin), hints, work.hint));
  // An empty computed number still counts as checked, and emit() then lists it as a difference
  // from the stored one.
  if (lb_check) {
    work.what = record_work::outcome::checked;
    return;
  }
  if (work.result.number.empty()) {
    work.what = record_work::outcome::without_number;
    return;
  }
  const std::string ls_number = u16_to_utf8(work.result.number);
  for (auto& lo_edit : work.edits) lo_edit.value = ls_number;
  work.what = record_work::outcome::numbered;
  // Building the bytes here keeps that work on the worker. emit() takes an empty result with edits
  // pending as a failure and reports edit_error.
  if (lb_edit_bytes) work.edited = edit_iso2709(lo_record, work.edits, work.edit_error);
}

marc_run run(std::string_view as_input, const marc_options& options, session& numbering,
             const reading_hints* hints, std::string* lp_out, std::ostream& report, batch_report& names,
             const marc_progress& progress) {
  marc_run lo_run;
  // Folding the spellings first lets "GBK" and "cp936" compare equal below, so asking for the same
  // set under another name does not force a conversion.
  const std::string ls_in_enc = marc_encoding_name(options.encoding.empty() ? "utf-8" : options.encoding);
  const std::string ls_out_enc =
      options.to_encoding.empty() ? ls_in_enc : marc_encoding_name(options.to_encoding);
  if (ls_in_enc.empty() || ls_out_enc.empty()) {
    lo_run.failed = true;
    lo_run.error = "unknown character set (utf-8, gbk or gb18030)";
    return lo_run;
  }
  const marc_format lo_in = options.from.value_or(detect_marc_format(as_input));
  const marc_format lo_to = options.to.value_or(lo_in);
  const bool lb_iso = lo_in == marc_format::iso2709;
  // Same format and character set: the input is edited in place and unchanged records keep their
  // bytes or XML text. Otherwise YAZ writes every record anew.
  const bool lb_same = lo_in == lo_to && ls_in_enc == ls_out_enc;
  const bool lb_check = lp_out == nullptr;
  marc_reader lo_reader(as_input, lo_in, ls_in_enc);
  std::optional<marc_xml_editor> lo_xml;
  std::optional<marc_yaz_writer> lo_yaz;
  if (!lb_check) {
    // If the reader has failed there is nothing to edit; the first next() returns false and the
    // error is returned after the loop.
    if (lb_same && !lb_iso && !lo_reader.failed()) lo_xml.emplace(as_input);
    if (!lb_same) {
      lo_yaz.emplace(lo_to, ls_out_enc);
      if (!lo_yaz->ok()) {
        lo_run.failed = true;
        lo_run.error = "the character set " + ls_out_enc + " cannot be written";
        return lo_run;
      }
    }
  }

  // The names are numbered on as many threads as jobs says, each with its own session over the
  // shared tables; reading, reporting and writing stay in record order on this thread.
  std::size_t li_jobs = options.jobs > 0 ? options.jobs : std::thread::hardware_concurrency();
  // hardware_concurrency() may return 0 when the count is unknown; the clamp turns that into one
  // job and caps the rest at 16.
  li_jobs = std::clamp<std::size_t>(li_jobs, 1, 16);
  std::vector<worker> lo_workers;
  for (std::size_t i = 0; i < li_jobs; ++i) {
    lo_workers.push_back({session(numbering.shared_tables()), nullptr});
    if (lb_iso) lo_workers.back().parser = std::make_unique<marc_iso2709_parser>(ls_in_enc);
  }
  constexpr std::size_t chunk = 4096;
  // The slots are reused from chunk to chunk, so whatever work_on() does not always set must be
  // reset after emit().
  std::vector<record_work> lo_chunk(chunk);

  bool lb_hinted = false;
  // Must run on the main thread and in record order, since it changes the counts, the report and
  // the output without a lock.
  const auto emit = [&](record_work& work) {
    marc_record& lo_record = work.record;
    ++lo_run.counts.read;
    // For ISO 2709 this is the end of the record in the input: offset 1200 with 300 raw bytes
    // gives 1500.
    if (progress) progress(lo_record.offset + lo_record.raw.size(), as_input.size());
    // These are the outcomes in which the numbering ran, so only here are the name and the result
    // both set.
    const bool lb_numbered = work.what == record_work::outcome::numbered ||
                             work.what == record_work::outcome::without_number ||
                             work.what == record_work::outcome::checked;
    if (lb_numbered) {
      names.add(batch_item{u"record", static_cast<long>(lo_record.position)}, utf8_to_u16(work.name->text),
                work.result);
      if (work.hint.unmatched) {
        ++lo_run.counts.hint_unmatched;
        report << "zzh: " << where(lo_record) << ": the reading hint \"" << u16_to_utf8(work.hint.hint)
               << "\" names none of the readings of " << u16_to_utf8(work.result.surname) << " ("
               << readings_text(work.result) << "); took " << u16_to_utf8(work.result.reading) << "\n";
      }
    }
    // Every outcome but numbered writes with this empty list. A record without a number still has
    // planned edits with empty values, and those must not reach the output.
    std::vector<marc_edit> lo_no_edits;
    const std::vector<marc_edit>* lp_edits = &lo_no_edits;
    switch (work.what) {
      case record_work::outcome::damaged:
        ++lo_run.counts.damaged;
        report << "zzh: " << where(lo_record) << ": damaged (" << lo_record.damage
               << "); written unchanged\n";
        break;
      case record_work::outcome::without_name:
        ++lo_run.counts.without_name;
        report << "zzh: " << where(lo_record) << ": no name in " << subfield_ref_list(options.names)
               << "; written unchanged\n";
        if (work.bad_utf8 && !lb_hinted && ls_in_enc == "utf-8") {
          lb_hinted = true;
          report << "zzh: " << where(lo_record)
                 << ": its name is not valid UTF-8 (records from Chinese library systems are often GBK "
                    "or GB18030: --encoding gbk)\n";
        }
        break;
      case record_work::outcome::kept:
        ++lo_run.counts.kept;
        break;
      case record_work::outcome::without_number:
        ++lo_run.counts.without_number;
        report << "zzh: " << where(lo_record) << ": written unchanged\n";
        break;
      case record_work::outcome::unchecked:
        break;
      case record_work::outcome::checked:
        ++lo_run.checked;
        // Spaces around the stored number are no difference. The last value records whether the
        // computed number rests on a default reading.
        if (trim_spaces(utf8_to_u16(work.existing)) != work.result.number)
          lo_run.differences.push_back({lo_record.position, std::string(lo_record.control("001")),
                                        work.name->text, work.existing, u16_to_utf8(work.result.number),
                                        work.result.reading_choice == number_result::choice::defaulted});
        break;
      case record_work::outcome::numbered:
        lp_edits = &work.edits;
        break;
    }
    // Checking has no output, and the code below dereferences lp_out.
    if (lb_check) return;
    bool lb_written = true;
    std::string ls_error;
    // The white space before the record is copied first, so the spacing between records survives.
    if (lb_same && lb_iso) {
      *lp_out += lo_record.gap;
      // With no edits the raw bytes are the intended output. With edits but no edited bytes they
      // are a fallback, and lb_written becomes false.
      if (lp_edits->empty() || work.edited.empty()) {
        *lp_out += lo_record.raw;
        lb_written = lp_edits->empty();
        ls_error = work.edit_error;
      } else {
        *lp_out += work.edited;
      }
    } else if (lb_same) {
      // The XML editor gathers the changes; its text is appended to the output once, after the
      // last record.
      lb_written = lp_edits->empty() || lo_xml->edit(lo_record, *lp_edits, ls_error);
    } else {
      // Changing the record in place is acceptable because its slot is refilled by the next read.
      apply_edits(lo_record, *lp_edits);
      if (!lo_yaz->write(lo_record, *lp_out)) {
        lb_written = false;
        ls_error = "YAZ cannot write this record";
      }
    }
    if (!lb_written) report << "zzh: " << where(lo_record) << ": " << ls_error << "; written unchanged\n";
    if (work.what != record_work::outcome::numbered) return;
    // A record whose edit failed counts as without a number, so that when writing, the outcome
    // counts still add up to the records read.
    if (!lb_written) {
      ++lo_run.counts.without_number;
      return;
    }
    ++lo_run.counts.numbered;
    if (work.result.reading_choice == number_result::choice::defaulted) ++lo_run.counts.defaulted;
  };

  bool lb_more = true;
  while (lb_more) {
    // A full chunk stops the loop before next() is called, leaving lb_more true. Exactly 4096
    // records therefore lead to a second, empty pass that ends the run.
    std::size_t li_count = 0;
    while (li_count < chunk && (lb_more = lo_reader.next(lo_chunk[li_count].record, !lb_iso))) ++li_count;
    // Workers take every li_jobs-th slot: with 4 jobs, worker 1 takes 1, 5, 9 and so on, so no two
    // share a slot or a session.
    const auto work_slice = [&](std::size_t li_worker) {
      for (std::size_t i = li_worker; i < li_count; i += li_jobs)
        work_on(lo_chunk[i], lo_workers[li_worker], options, hints, lb_check, lb_same && lb_iso);
    };
    if (li_jobs == 1 || li_count < 64) {
      for (std::size_t i = 0; i < li_count; ++i)
        work_on(lo_chunk[i], lo_workers[0], options, hints, lb_check, lb_same && lb_iso);
    } else {
      // The threads join when this vector goes out of scope, so the whole chunk is finished before
      // the first emit().
      std::vector<std::jthread> lo_threads;
      for (std::size_t t = 1; t < li_jobs; ++t) lo_threads.emplace_back(work_slice, t);
      work_slice(0);
    }
    for (std::size_t i = 0; i < li_count; ++i) {
      emit(lo_chunk[i]);
      // work_on() can return early, and bad_utf8 is only ever set to true there, so values left in
      // a slot would pass to the next record that uses it.
      lo_chunk[i].edited.clear();
      lo_chunk[i].edits.clear();
      lo_chunk[i].hint = {};
      lo_chunk[i].result = {};
      lo_chunk[i].name.reset();
      lo_chunk[i].edit_error.clear();
      lo_chunk[i].bad_utf8 = false;
    }
  }
  // Records read before the failure have already been emitted, so the ISO 2709 output may hold
  // part of the file when failed is set.
  if (lo_reader.failed()) {
    lo_run.failed = true;
    lo_run.error = lo_reader.error();
    return lo_run;
  }
  if (!lb_check) {
    if (lb_same && lb_iso) *lp_out += lo_reader.trailer();
    if (lo_xml) *lp_out += lo_xml->result();
    if (lo_yaz) lo_yaz->finish(*lp_out);
  }
  return lo_run;
}

}  // namespace

// Looks for the name in the personal heading, then the corporate one, then the statement of
// responsibility. Clearing the pinyin code makes find_name() skip the pinyin lookup.
marc_options marc_options::marc21() {
  marc_options lo;
  lo.names = {{"100", "a"}, {"110", "a"}, {"245", "c"}};
  lo.into = {"090", "b"};
  lo.pinyin_code.clear();
  return lo;
}

// Output is appended to ls_out, which is not cleared first.
marc_run number_marc(std::string_view as_input, const marc_options& options, session& numbering,
                     const reading_hints* hints, std::string& ls_out, std::ostream& report,
                     batch_report& names, const marc_progress& progress) {
  return run(as_input, options, numbering, hints, &ls_out, report, names, progress);
}

// The null output makes run() compare only; the result carries the checked count and the
// differences.
marc_run check_marc(std::string_view as_input, const marc_options& options, session& numbering,
                    const reading_hints* hints, std::ostream& report, batch_report& names,
                    const marc_progress& progress) {
  return run(as_input, options, numbering, hints, nullptr, report, names, progress);
}

std::string marc_summary(const marc_counts& counts) {
  std::string ls_line = count_text(counts.read, "record read", "records read");
  ls_line += outcome_counts_text(counts.numbered, counts.kept, counts.without_name, counts.without_number);
  ls_line += ", " + std::to_string(counts.damaged) + " damaged";
  ls_line += reading_counts_text(counts.defaulted, counts.hint_unmatched);
  return ls_line;
}

}  // namespace zzh
