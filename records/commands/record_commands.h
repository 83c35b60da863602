// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The commands of zzh-records, one file each, in the shape of zzh's own (cli/commands.h).
#pragma once

#include <istream>
#include <string>
#include <string_view>

#include "engine/batch_report.h"
#include "records/commands/marc_numbering.h"
#include "records/commands/report_item.h"
#include "cli/commands.h"
#include "util/text_utils.h"

namespace zzh::cli {

/// zzh marc [OPTIONS] IN OUT, zzh marc --check IN
command add_marc_command(CLI::App& root, const context& ctx);
/// zzh sheet [OPTIONS] IN OUT
command add_sheet_command(CLI::App& root, const context& ctx);
/// zzh table learn [OPTIONS] --output TABLE.tsv CATALOGUE... (on the table group)
command add_learn_command(CLI::App& table, const context& ctx);

/// The record fields that --marc21, --name and the number's option (`number_option`: --into for
/// marc, --number for learn) give into `options`: the usage error's text when one is bad (the
/// number is a data field's subfield, never a control field's), empty when all are good.
std::string read_record_fields(bool marc21, const std::string& names, const std::string& number,
                               std::string_view number_option, marc_options& options);

/// Without --encoding, zzh marc and zzh table learn check a file of records whole (check_whole_file)
/// before any record is read: UTF-8 (or a MARCXML document that declares its encoding) is read as
/// it is; GB18030 (and its subset GBK) throughout is read as such, into `encoding`, and said on
/// ctx.err ("zzh: COMMAND: FILE is not valid UTF-8 but reads as GB18030 throughout: read as
/// GB18030", then `written`); records in two encodings, bytes of neither, or a failed read are
/// refused with the reason on ctx.err (`not_done` says what was not done) and false. `input` is
/// wound back.
bool check_records_encoding(std::istream& input, std::string_view command, const std::string& file,
                            std::string_view written, const std::string& not_done, std::string& encoding,
                            const context& ctx);

/// Where a record or sheet run's messages about names go: ctx.err, one "zzh: " line each.
inline batch_report::message_sink name_messages(const context& ctx) {
  return [&err = ctx.err](const std::u16string& message) { err << "zzh: " << u16_to_utf8(message) << '\n'; };
}

/// Where a record or sheet run's reports about its items go: ctx.err, "zzh: WHERE: WHAT" each.
inline report_sink item_messages(const context& ctx) {
  return [&err = ctx.err](const report_item& item) {
    err << "zzh: " << item.where << ": " << item.what << '\n';
  };
}

}  // namespace zzh::cli
