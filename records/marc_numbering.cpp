// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "records/marc_numbering.h"

#include "engine/guf_get_zzh.h"
#include "records/marc_reader.h"
#include "records/marc_writer.h"
#include "util/text_utils.h"

namespace zzh {

namespace {

struct found_name {
  std::size_t field = 0;
  std::string text;
  std::string pinyin;
};

// The first name of the list that holds one: a subfield whose prepared form keeps a Chinese
// character (a romanised or empty heading is no usable name).
std::optional<found_name> find_name(const marc_record& record, const marc_options& options) {
  for (const auto& lo_spec : options.names) {
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
      const marc_field& lo_field = record.fields[i];
      if (lo_field.control || lo_field.tag != lo_spec.tag) continue;
      const marc_subfield* lp_sub = lo_field.subfield(lo_spec.code);
      if (!lp_sub || prepare_author_name(utf8_to_u16(lp_sub->data), true).empty()) continue;
      found_name lo_name{i, lp_sub->data, {}};
      if (!options.pinyin_code.empty()) {
        if (options.pinyin_tag.empty() || options.pinyin_tag == lo_field.tag) {
          if (const auto* lp_py = lo_field.subfield(options.pinyin_code)) lo_name.pinyin = lp_py->data;
        } else {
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

std::string spec_list(const std::vector<marc_spec>& specs) {
  std::string ls_text;
  for (const auto& lo_spec : specs) ls_text += (ls_text.empty() ? "" : ",") + lo_spec.text();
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
      if (!lo_subs[li_sub].data.empty() && !options.overwrite) {
        lb_kept = true;
        continue;
      }
      lo_edits.push_back({marc_edit::kind::replace, i, li_sub, {}, {}, as_number});
    } else {
      std::size_t li_at = 0;
      while (li_at < lo_subs.size() && lo_subs[li_at].code <= options.into.code) ++li_at;
      lo_edits.push_back({marc_edit::kind::insert, i, li_at, {}, options.into.code, as_number});
    }
  }
  if (!lb_any_target) {
    std::size_t li_at = 0;
    while (li_at < record.fields.size() && record.fields[li_at].tag <= options.into.tag) ++li_at;
    lo_edits.push_back(
        {marc_edit::kind::add_field, li_at, 0, options.into.tag, options.into.code, as_number});
  }
  if (!lo_edits.empty()) lb_kept = false;
  return lo_edits;
}

// The first existing number of the target subfield, "" when none.
std::string existing_number(const marc_record& record, const marc_options& options) {
  for (const auto& lo_field : record.fields) {
    if (lo_field.control || lo_field.tag != options.into.tag) continue;
    const marc_subfield* lp_sub = lo_field.subfield(options.into.code);
    if (lp_sub && !trim_spaces(utf8_to_u16(lp_sub->data)).empty()) return lp_sub->data;
  }
  return {};
}

struct output {
  marc_format in_format, out_format;
  bool same;  // same format and character set: edit the input's bytes
  std::string* out = nullptr;
  std::optional<marc_xml_editor> xml;
  std::optional<marc_yaz_writer> yaz;
};

marc_run run(std::string_view as_input, const marc_options& options, session& numbering,
             const reading_hints* hints, std::string* lp_out, std::ostream& report, batch_report& names,
             const marc_progress& progress, const name_answers* answers) {
  marc_run lo_run;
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
  marc_reader lo_reader(as_input, lo_in, ls_in_enc);
  output lo_out{lo_in, lo_to, lo_in == lo_to && ls_in_enc == ls_out_enc, lp_out, {}, {}};
  if (lp_out) {
    if (lo_out.same && lo_in == marc_format::marcxml && !lo_reader.failed()) lo_out.xml.emplace(as_input);
    if (!lo_out.same) {
      lo_out.yaz.emplace(lo_to, ls_out_enc);
      if (!lo_out.yaz->ok()) {
        lo_run.failed = true;
        lo_run.error = "the character set " + ls_out_enc + " cannot be written";
        return lo_run;
      }
    }
  }
  const auto write = [&](marc_record& record, const std::vector<marc_edit>& edits) -> bool {
    if (!lp_out) return true;
    std::string ls_error;
    if (lo_out.same && lo_in == marc_format::iso2709) {
      *lp_out += record.gap;
      if (edits.empty()) {
        *lp_out += record.raw;
        return true;
      }
      std::string ls_edited = edit_iso2709(record, edits, ls_error);
      if (ls_edited.empty()) {
        report << "zzh: " << where(record) << ": " << ls_error << "; written unchanged\n";
        *lp_out += record.raw;
        return false;
      }
      *lp_out += ls_edited;
      return true;
    }
    if (lo_out.same) {
      if (edits.empty() || lo_out.xml->edit(record, edits, ls_error)) return true;
      report << "zzh: " << where(record) << ": " << ls_error << "; written unchanged\n";
      return false;
    }
    apply_edits(record, edits);
    if (!lo_out.yaz->write(record, *lp_out)) {
      report << "zzh: " << where(record) << ": YAZ cannot write this record\n";
      return false;
    }
    return true;
  };

  marc_record lo_record;
  while (lo_reader.next(lo_record)) {
    ++lo_run.counts.read;
    if (progress) progress(lo_record.offset + lo_record.raw.size(), as_input.size());
    if (lo_record.damaged) {
      ++lo_run.counts.damaged;
      report << "zzh: " << where(lo_record) << ": damaged (" << lo_record.damage << "); written unchanged\n";
      write(lo_record, {});
      continue;
    }
    const auto lo_name = find_name(lo_record, options);
    if (!lo_name) {
      ++lo_run.counts.without_name;
      report << "zzh: " << where(lo_record) << ": no name in " << spec_list(options.names)
             << "; written unchanged\n";
      write(lo_record, {});
      continue;
    }
    const std::string ls_existing = existing_number(lo_record, options);
    bool lb_kept = false;
    std::vector<marc_edit> lo_edits;
    if (!lp_out) {
      if (ls_existing.empty()) continue;
    } else {
      lo_edits = number_edits(lo_record, options, "", lb_kept);
      if (lb_kept) {
        ++lo_run.counts.kept;
        write(lo_record, {});
        continue;
      }
    }
    hint_outcome lo_hint;
    number_result lo_result;
    const name_answer* lp_answer = nullptr;
    if (answers) {
      const auto lo_found = answers->find(lo_record.position);
      if (lo_found != answers->end()) lp_answer = &lo_found->second;
    }
    if (lp_answer) {
      lo_result = lp_answer->result;
      lo_hint = lp_answer->hint;
    } else {
      lo_result = numbering.number_in_batch(utf8_to_u16(lo_name->text),
                                            hint_chooser(utf8_to_u16(lo_name->pinyin), hints, lo_hint));
    }
    const std::string ls_number = u16_to_utf8(lo_result.number);
    names.add(batch_item{u"record", static_cast<long>(lo_record.position)}, utf8_to_u16(lo_name->text),
              lo_result);
    if (lo_hint.unmatched) {
      ++lo_run.counts.hint_unmatched;
      report << "zzh: " << where(lo_record) << ": the reading hint \"" << u16_to_utf8(lo_hint.hint)
             << "\" names none of the readings of " << u16_to_utf8(lo_result.surname) << " ("
             << readings_text(lo_result) << "); took " << u16_to_utf8(lo_result.reading) << "\n";
    }
    const bool lb_defaulted = lo_result.reading_choice == number_result::choice::defaulted;
    if (!lp_out) {
      ++lo_run.checked;
      if (trim_spaces(utf8_to_u16(ls_existing)) != lo_result.number)
        lo_run.differences.push_back({lo_record.position, std::string(lo_record.control("001")),
                                      lo_name->text, ls_existing, ls_number, lb_defaulted});
      continue;
    }
    if (ls_number.empty()) {
      ++lo_run.counts.without_number;
      report << "zzh: " << where(lo_record) << ": written unchanged\n";
      write(lo_record, {});
      continue;
    }
    for (auto& lo_edit : lo_edits) lo_edit.value = ls_number;
    if (write(lo_record, lo_edits)) {
      ++lo_run.counts.numbered;
      if (lb_defaulted) ++lo_run.counts.defaulted;
    } else {
      ++lo_run.counts.without_number;
    }
  }
  if (lo_reader.failed()) {
    lo_run.failed = true;
    lo_run.error = lo_reader.error();
    return lo_run;
  }
  if (lp_out) {
    if (lo_out.same && lo_in == marc_format::iso2709) *lp_out += lo_reader.trailer();
    if (lo_out.xml) *lp_out += lo_out.xml->result();
    if (lo_out.yaz) lo_out.yaz->finish(*lp_out);
  }
  return lo_run;
}

}  // namespace

marc_options marc_options::marc21() {
  marc_options lo;
  lo.names = {{"100", "a"}, {"110", "a"}, {"245", "c"}};
  lo.into = {"090", "b"};
  lo.pinyin_code.clear();
  return lo;
}

marc_run number_marc(std::string_view as_input, const marc_options& options, session& numbering,
                     const reading_hints* hints, std::string& ls_out, std::ostream& report,
                     batch_report& names, const marc_progress& progress, const name_answers* answers) {
  return run(as_input, options, numbering, hints, &ls_out, report, names, progress, answers);
}

marc_run check_marc(std::string_view as_input, const marc_options& options, session& numbering,
                    const reading_hints* hints, std::ostream& report, batch_report& names,
                    const marc_progress& progress, const name_answers* answers) {
  return run(as_input, options, numbering, hints, nullptr, report, names, progress, answers);
}

std::vector<run_name> marc_names(std::string_view as_input, const marc_options& options) {
  std::vector<run_name> lo_names;
  const std::string ls_enc = marc_encoding_name(options.encoding.empty() ? "utf-8" : options.encoding);
  if (ls_enc.empty()) return lo_names;
  marc_reader lo_reader(as_input, options.from.value_or(detect_marc_format(as_input)), ls_enc);
  marc_record lo_record;
  while (lo_reader.next(lo_record)) {
    if (lo_record.damaged) continue;
    if (auto lo_name = find_name(lo_record, options))
      lo_names.push_back({lo_record.position, std::move(lo_name->text), std::move(lo_name->pinyin)});
  }
  return lo_names;
}

std::string marc_summary(const marc_counts& counts) {
  const auto count_of = [](long ll_count, const char* as_one, const char* as_many) {
    return std::to_string(ll_count) + " " + (ll_count == 1 ? as_one : as_many);
  };
  std::string ls_line = count_of(counts.read, "record read", "records read");
  ls_line += ", " + std::to_string(counts.numbered) + " numbered";
  ls_line += ", " + std::to_string(counts.kept) + " kept";
  ls_line += ", " + std::to_string(counts.without_name) + " without name";
  ls_line += ", " + std::to_string(counts.without_number) + " without number";
  ls_line += ", " + std::to_string(counts.damaged) + " damaged";
  if (counts.defaulted > 0)
    ls_line += ", " + count_of(counts.defaulted, "defaulted reading", "defaulted readings");
  if (counts.hint_unmatched > 0)
    ls_line += ", " + count_of(counts.hint_unmatched, "hint naming no reading", "hints naming no reading");
  return ls_line;
}

}  // namespace zzh
