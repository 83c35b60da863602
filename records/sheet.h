// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Spreadsheets as the sheet commands see them: the core's sheets of cells (data/csv_sheet.h, with
// the CSV reader and writer) and what only these commands need: XLSX (libzip and pugixml to read,
// libxlsxwriter to write) and the GB18030 conversion of CSV text.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "data/csv_sheet.h"

namespace zzh {

/// The sheets of an XLSX file in workbook order: shared and inline strings, numbers, booleans,
/// errors, formulas with their cached values, each cell's number format. False with `error` when
/// the file is no XLSX workbook.
bool read_xlsx(std::string_view bytes, std::vector<sheet>& sheets, std::string& error);

/// Writes the sheets to a new XLSX file at path with libxlsxwriter. False with `error` on failure.
bool write_xlsx(const std::filesystem::path& path, const std::vector<sheet>& sheets, std::string& error);

/// Converts between UTF-8 and another encoding ("GB18030") with iconv. False when the bytes are not
/// valid in the source encoding (`error` says where) or iconv does not know it.
bool convert_encoding(std::string_view bytes, const char* from, const char* to, std::string& out,
                      std::string& error);

}  // namespace zzh
