// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// What the help of zzh says about the commands that zzh-records runs: each one's line in the list
// of commands and its lines in the help's footer. Text only, so that zzh lists them without linking
// the record formats.
#pragma once

namespace zzh::cli {

// Holds a pair of constant texts for each command: a short description without a line end, and a
// usage block of many lines. For the sheet command, add_sheet_command hands the description to the
// parser and returns the usage block, and run_records joins the blocks its commands return into
// one footer before the exit status help. Each block is a raw literal that opens with a line
// break, which leaves an empty line between joined blocks, and ends with one. A closing
// parenthesis directly followed by a double quote would end such a literal early.
inline constexpr const char* marc_description = "number bibliographic records (ISO 2709 or MARCXML) with YAZ";
// A pair such as 701a is a three-character field tag and one subfield code, so 7019 means subfield
// 9 of field 701. The order in --name counts: with 701a,711a,200f, a record whose 701a holds no
// Chinese name but whose 711a does is numbered from 711a.
inline constexpr const char* marc_usage = R"(
Records:
  zzh marc [OPTIONS] IN OUT     numbers the records of IN into OUT (written beside it, then renamed)
  zzh marc --check [OPTIONS] IN lists the records whose number differs from the table's
  The name is the first of a list of field/subfield pairs that holds a Chinese name, the number
  goes into a subfield of every field with the target tag (a new field when there is none):
    CNMARC/UNIMARC (default): --name 701a,711a,200f --into 905e, pinyin hints from $9 of a 7XX
                              name heading (--pinyin 7019 names another subfield, --pinyin none)
    MARC21 (--marc21):        --name 100a,110a,245c --into 090b, no pinyin hints
  A library sets its own with --name, --into and --pinyin, e.g. --name 702a --into 690a.
  A subfield that holds a value is kept unless --overwrite. --from-format auto|iso2709|marcxml,
  --to-format same|iso2709|marcxml, --encoding utf-8|gbk|gb18030 (the records'), --to-encoding.
  Without --encoding a file is checked whole before any record is numbered: UTF-8, or GB18030
  when it is not UTF-8 but reads as GB18030 throughout (standard error says so; written in it
  too unless --to-encoding), or else refused (exit 1, OUT untouched). In the name list, 200f,
  200g and 245c are statements of responsibility: the first author's heading is numbered
  ("(明)吴承恩著；李卓吾评" gives 吴承恩), the other subfields are names as they stand.
  Records that are damaged, have no name or get no number are written unchanged and reported;
  a summary ends standard error. A conversion leaves out (and reports) every record that is
  damaged or has a field the output cannot hold, and exits 1. --check prints record, 001, name, existing and computed number
  and whether the reading was defaulted (--format tsv|jsonl). Names are numbered on one thread
  per processor (--jobs N); the output is the same for every N.
)";

// The parser shows this text for the sheet command; the details of columns and encodings belong in
// the usage block.
inline constexpr const char* sheet_description = "number the rows of a spreadsheet (CSV or XLSX)";
// Several values here repeat ones set in code and must change with them: 著者号 is the default of
// sheet_options::into, 128 MiB is xlsx_part_limit (128 shifted left by 20 bits, 134217728 bytes),
// and the header names are those in find_name_columns' error. "A formula always" matches
// number_sheet, which leaves a formula cell alone even with --overwrite.
inline constexpr const char* sheet_usage = R"(
Sheets:
  zzh sheet [OPTIONS] IN OUT    numbers the rows of a CSV or XLSX sheet into OUT (same format)
  The first row is the header. --column 著者 (header text or number; default: the column headed
  著者, 作者, 责任者, author or name) holds the name, --pinyin-column its pinyin (a reading hint),
  --into 著者号 (default) the number: filled, or added after the widest row; a cell that holds
  a value (or a formula) is kept unless --overwrite (a formula always). --statement-column
  责任说明 names a column of statements of responsibility ("(明)吴承恩著；李卓吾评"): a row whose
  name column gives no name (or every row, without --column) is numbered by its first author's
  heading (吴承恩). XLSX: the first sheet, or --sheet NAME; only the number cells are added to
  that sheet, every other part and cell stays byte for byte; a workbook whose sheet, shared
  strings or workbook part unpacks to more than 128 MiB, or that is not consistent (a row or
  cell out of range or order, a shared string that is not there), is refused and OUT left as it
  was. CSV: UTF-8 with or without a byte-order mark, or --encoding gb18030 (what a Chinese Excel
  saves as CSV); without --encoding a file that is not UTF-8 but reads as GB18030 throughout is
  read and written as GB18030 (standard error says so), and any other is refused before a row is
  numbered. Written as UTF-8 with a byte-order mark, or in the encoding read; each row keeps its
  own line end.
)";

// This command is added to the table group, not to the root, so a user types two words to reach
// it.
inline constexpr const char* learn_description = "learn the library's own table from its catalogue's numbers";
// The default column 著者号 is the same as the one zzh sheet fills, so a sheet numbered with the
// defaults can be learned from without naming its number column. With --min-records 3, an entry
// reading seen in two records keeps the open table's row.
inline constexpr const char* learn_usage = R"(
Learning a library's own table:
  zzh table learn [OPTIONS] --output TABLE.tsv CATALOGUE...
                                learns the author number table whose numbers the catalogue holds
  CATALOGUE: MARC records (ISO 2709 or MARCXML, --encoding utf-8|gbk|gb18030) with the name from
  --name (CNMARC 701a,711a,200f; --marc21 100a,110a,245c) and the number from --number (CNMARC
  905e, --marc21 090b), or sheets (.csv, .xlsx) with --column (the name, as zzh sheet finds it) and
  --number-column (default 著者号). The author number is the value's leading letter and digits
  (with a rare surname's .91); a value without one (a sequence number, an empty cell) is skipped.
  Entry readings with fewer than --min-records records (default 1) keep the open table's rows.
  The table is checked as zzh table build checks it and written in its human form (beside
  TABLE.tsv, then renamed); --report FILE lists per entry what was learned and every record the
  learned table numbers otherwise. --holdout PERCENT learns from the rest and prints how many of
  the held-out records the learned table numbers as the catalogue does.
)";

}  // namespace zzh::cli
