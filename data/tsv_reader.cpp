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
  const bool lb_negative = i < field.size() && field[i] == u'-';
  if (lb_negative) ++i;
  if (i == field.size()) return 0;
  std::int64_t ll_value = 0;
  for (; i < field.size(); ++i) {
    if (field[i] < u'0' || field[i] > u'9') return 0;
    ll_value = ll_value * 10 + (field[i] - u'0');
  }
  if (lb_negative) ll_value = -ll_value;
  if (ll_value < std::numeric_limits<std::int32_t>::min() ||
      ll_value > std::numeric_limits<std::int32_t>::max())
    return 0;
  return static_cast<std::int32_t>(ll_value);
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

  field_writer(tsv_reader& reader, std::size_t li_room)
      : m_base(reader.m_rows.m_pool.reserve_more(li_room) - reader.m_rows.m_pool.size()),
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
      const std::size_t li_end = static_cast<std::size_t>(m_out - m_base);
      if (m_number_slot[m_column] >= 0) {
        const std::size_t li_begin = m_offsets.back();
        m_numbers.push_back(parse_number_field(std::u16string_view(m_base + li_begin, li_end - li_begin)));
      }
      m_offsets.push_back(static_cast<std::uint32_t>(li_end));
    }
    ++m_column;
  }

  void end_line() {
    char16_t* const lp_field = m_base + m_offsets.back();
    if (m_column >= m_columns) {
      m_out = lp_field;  // extra fields are ignored
    } else if (m_out > lp_field && m_out[-1] == u'\r') {
      --m_out;  // CR before LF belongs to the line end
    }
    if (m_column == 0 && m_out == lp_field) return;  // a blank line is no row
    // Missing fields are empty texts.
    while (m_column < m_columns) end_field();
    ++m_row_count;
    m_column = 0;
  }
};

void tsv_reader::reserve(std::size_t li_bytes) {
  // A byte never makes more than one code unit (four bytes make two). Rows take 8 bytes or more.
  m_rows.m_pool.reserve_more(li_bytes + 2);
  m_rows.m_offsets.reserve(m_rows.m_offsets.size() + (li_bytes / 8 + 1) * m_rows.m_column_count);
  m_rows.m_numbers.reserve(m_rows.m_numbers.size() + (li_bytes / 8 + 1) * m_rows.m_number_columns);
}

ZZH_FLATTEN void tsv_reader::read_utf8(std::string_view as_piece) {
  // A character begun in the last piece may add two units, a cut one U+FFFD.
  field_writer lo_writer(*this, as_piece.size() + 2);
  m_decoder.decode(as_piece, lo_writer);
  lo_writer.save(*this);
}

void tsv_reader::read_text(std::u16string_view as_piece) {
  field_writer lo_writer(*this, as_piece.size());
  for (const char16_t c : as_piece) lo_writer.put(c);
  lo_writer.save(*this);
}

void tsv_reader::finish() {
  field_writer lo_writer(*this, 1);
  m_decoder.finish(lo_writer);
  lo_writer.end_line();
  lo_writer.save(*this);
}

bool read_tsv(std::istream& in, table_rows& rows, std::size_t li_size_hint) {
  tsv_reader lo_reader(rows);
  lo_reader.reserve(li_size_hint);
  // Only one piece of the file is held at a time.
  std::string ls_buffer(std::size_t{1} << 16, '\0');
  while (in) {
    in.read(ls_buffer.data(), static_cast<std::streamsize>(ls_buffer.size()));
    lo_reader.read_utf8(std::string_view(ls_buffer.data(), static_cast<std::size_t>(in.gcount())));
  }
  if (in.bad()) return false;
  lo_reader.finish();
  rows.build_indexes();
  return true;
}

void read_tsv_text(std::u16string_view as_text, table_rows& rows) {
  tsv_reader lo_reader(rows);
  lo_reader.read_text(as_text);
  lo_reader.finish();
  rows.build_indexes();
}

}  // namespace zzh
