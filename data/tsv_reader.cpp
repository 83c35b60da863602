// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "data/tsv_reader.h"

#include <istream>
#include <limits>
#include <string>
#include <vector>

// The decoder's loop and the field writer compiled as one loop, with the writer's state in
// registers (GCC and clang; elsewhere the compiler decides).
#if defined(__GNUC__)
#define ZZH_FLATTEN __attribute__((flatten))
#else
#define ZZH_FLATTEN
#endif

namespace zzh {

std::int32_t parse_number_field(std::u16string_view field) {
  while (!field.empty() && field.front() == u' ') field.remove_prefix(1);
  while (!field.empty() && field.back() == u' ') field.remove_suffix(1);
  if (field.empty() || field.size() > 12) return 0;
  // An optional plus, then an optional minus, then digits only.
  std::size_t i = field[0] == u'+' ? 1 : 0;
  const bool negative = i < field.size() && field[i] == u'-';
  if (negative) ++i;
  if (i == field.size()) return 0;
  std::int64_t value = 0;
  for (; i < field.size(); ++i) {
    if (field[i] < u'0' || field[i] > u'9') return 0;
    value = value * 10 + (field[i] - u'0');
  }
  if (negative) value = -value;
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
    return 0;
  return static_cast<std::int32_t>(value);
}

// Fields are written straight into the pool, separators and all other units alike; a TAB or LF ends
// a field. A CR is written too and taken back when an LF follows it, and extra fields are taken back
// at the line end, so that the common unit costs one test and one store. The writer holds the
// reader's state for one piece in locals of its own, which the compiler keeps in registers.
struct tsv_reader::field_writer {
  char16_t* m_base;
  char16_t* m_out;
  std::size_t m_column;
  std::size_t m_row_count;
  const std::size_t m_columns;
  const int* const m_number_slot;
  std::vector<std::uint32_t>& m_offsets;
  std::vector<std::int32_t>& m_numbers;

  field_writer(tsv_reader& reader, std::size_t room)
      : m_base(reader.m_rows.m_pool.reserve_more(room) - reader.m_rows.m_pool.size()),
        m_out(m_base + reader.m_rows.m_pool.size()),
        m_column(reader.m_column),
        m_row_count(reader.m_rows.m_row_count),
        m_columns(reader.m_rows.m_column_count),
        m_number_slot(reader.m_rows.m_number_slot.data()),
        m_offsets(reader.m_rows.m_offsets),
        m_numbers(reader.m_rows.m_numbers) {}

  void save(tsv_reader& reader) const {
    reader.m_rows.m_pool.set_size(static_cast<std::size_t>(m_out - m_base));
    reader.m_column = m_column;
    reader.m_rows.m_row_count = m_row_count;
  }

  void put(char16_t c) {
    if (static_cast<char16_t>(c - u'\t') < 2) [[unlikely]] {
      if (c == u'\t') {
        end_field();
      } else {
        end_line();
      }
      return;
    }
    *m_out++ = c;
  }

  void end_field() {
    if (m_column < m_columns) {
      const std::size_t end = static_cast<std::size_t>(m_out - m_base);
      if (m_number_slot[m_column] >= 0) {
        const std::size_t begin = m_offsets.back();
        m_numbers.push_back(parse_number_field(std::u16string_view(m_base + begin, end - begin)));
      }
      m_offsets.push_back(static_cast<std::uint32_t>(end));
    }
    ++m_column;
  }

  void end_line() {
    char16_t* const field = m_base + m_offsets.back();
    if (m_column >= m_columns) {
      m_out = field;  // extra fields are ignored
    } else if (m_out > field && m_out[-1] == u'\r') {
      --m_out;  // CR before LF belongs to the line end
    }
    if (m_column == 0 && m_out == field) return;  // a blank line is no row
    // Missing fields are empty texts.
    while (m_column < m_columns) end_field();
    ++m_row_count;
    m_column = 0;
  }
};

void tsv_reader::reserve(std::size_t bytes) {
  // A byte never makes more than one code unit (four bytes make two). Rows take 8 bytes or more.
  m_rows.m_pool.reserve_more(bytes + 2);
  m_rows.m_offsets.reserve(m_rows.m_offsets.size() + (bytes / 8 + 1) * m_rows.m_column_count);
  m_rows.m_numbers.reserve(m_rows.m_numbers.size() + (bytes / 8 + 1) * m_rows.m_number_columns);
}

ZZH_FLATTEN void tsv_reader::read_utf8(std::string_view piece) {
  // A character begun in the last piece may add two units, a cut one U+FFFD.
  field_writer writer(*this, piece.size() + 2);
  m_decoder.decode(piece, writer);
  writer.save(*this);
}

ZZH_FLATTEN void tsv_reader::read_text(std::u16string_view piece) {
  field_writer writer(*this, piece.size());
  for (const char16_t c : piece) writer.put(c);
  writer.save(*this);
}

void tsv_reader::finish() {
  field_writer writer(*this, 1);
  m_decoder.finish(writer);
  writer.end_line();
  writer.save(*this);
}

bool read_tsv(std::istream& in, table_rows& rows, std::size_t size_hint) {
  tsv_reader reader(rows);
  reader.reserve(size_hint);
  // Only one piece of the file is held at a time.
  std::string buffer(std::size_t{1} << 16, '\0');
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    reader.read_utf8(std::string_view(buffer.data(), static_cast<std::size_t>(in.gcount())));
  }
  if (in.bad()) return false;
  reader.finish();
  rows.build_indexes();
  return true;
}

void read_tsv_utf8(std::string_view bytes, table_rows& rows) {
  tsv_reader reader(rows);
  reader.reserve(bytes.size());
  reader.read_utf8(bytes);
  reader.finish();
  rows.build_indexes();
}

void read_tsv_text(std::u16string_view text, table_rows& rows) {
  tsv_reader reader(rows);
  reader.read_text(text);
  reader.finish();
  rows.build_indexes();
}

}  // namespace zzh
