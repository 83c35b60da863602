// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The commands of zzh-records, one file each, in the shape of zzh's own (cli/commands.h).
#pragma once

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
