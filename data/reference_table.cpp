// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "data/reference_table.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <fstream>
#include <istream>
#include <iterator>
#include <limits>

#include "util/text_utils.h"

namespace zzh {

const table_definition& d_chinaword() {
  static const table_definition def{
      "d_chinaword",
      {{"c_index", column_kind::text}, {"c_word", column_kind::text, true}, {"c_spell", column_kind::text}}};
  return def;
}

const table_definition& dw_zzhmb_sele() {
  static const table_definition def{"dw_zzhmb_sele",
                                    {{"s_word", column_kind::text, true},
                                     {"s_py", column_kind::text, true},
                                     {"s_sc", column_kind::text},  // found only among one surname's few rows
                                     {"l_no", column_kind::number},
                                     {"l_ff", column_kind::number}}};
  return def;
}

condition equals(std::string column, std::u16string value) {
  return condition{{comparison{std::move(column), comparison::kind::equals, std::move(value)}}};
}

condition at_most(std::string column, std::u16string value) {
  return condition{{comparison{std::move(column), comparison::kind::at_most, std::move(value)}}};
}

condition both(condition a, condition b) {
  for (auto& part : b.parts) a.parts.push_back(std::move(part));
  return a;
}

namespace {

// A number field is a decimal integer with an optional sign, surrounded by nothing but spaces;
// anything else, or a value outside the signed 32-bit range, reads as 0.
std::int32_t parse_number(std::u16string_view field) {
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

constexpr std::uint32_t no_position = 0xFFFFFFFF;
constexpr char16_t replacement_character = u'\uFFFD';

// FNV-1a over the code units: short texts (a character, a reading, a segment) spread well.
std::size_t text_hash(std::u16string_view as_text) {
  std::uint64_t ll_hash = 0xCBF29CE484222325u;
  for (const char16_t c : as_text) ll_hash = (ll_hash ^ c) * 0x100000001B3u;
  return static_cast<std::size_t>(ll_hash ^ (ll_hash >> 29));
}

// The first four code units as one number of the same order (a shorter text padded with zeros,
// which ties it with a longer one that goes on with zeros: such ties are settled in full).
std::uint64_t text_prefix(std::u16string_view as_text) {
  std::uint64_t ll_prefix = 0;
  for (std::size_t i = 0; i < 4; ++i) ll_prefix = (ll_prefix << 16) | (i < as_text.size() ? as_text[i] : 0);
  return ll_prefix;
}

// Smallest position in [li_low, li_high) for which lf_after(position) holds, lf_after being false up
// to some position and true from there on.
template <typename F>
std::size_t first_position(std::size_t li_low, std::size_t li_high, F lf_after) {
  while (li_low < li_high) {
    const std::size_t li_mid = li_low + (li_high - li_low) / 2;
    if (lf_after(li_mid)) {
      li_high = li_mid;
    } else {
      li_low = li_mid + 1;
    }
  }
  return li_low;
}

}  // namespace

reference_table::reference_table(const table_definition& definition)
    : m_definition(definition),
      m_number_slot(definition.columns.size(), -1),
      m_keys(definition.columns.size()) {
  int li_numbers = 0;
  for (std::size_t c = 0; c < m_definition.columns.size(); ++c)
    if (m_definition.columns[c].kind == column_kind::number) m_number_slot[c] = li_numbers++;
  m_number_columns = static_cast<std::size_t>(li_numbers);
  m_column_count = m_definition.columns.size();
}

int reference_table::column_index(std::string_view column) const {
  for (std::size_t i = 0; i < m_definition.columns.size(); ++i)
    if (m_definition.columns[i].name == column) return static_cast<int>(i);
  return -1;
}

reference_table::text_pool& reference_table::text_pool::operator=(const text_pool& other) {
  if (this == &other) return *this;
  m_data.reset(other.m_size ? new char16_t[other.m_size] : nullptr);
  if (other.m_size) std::copy(other.m_data.get(), other.m_data.get() + other.m_size, m_data.get());
  m_size = m_capacity = other.m_size;
  return *this;
}

char16_t* reference_table::text_pool::reserve_more(std::size_t li_more) {
  if (m_capacity - m_size < li_more) {
    const std::size_t li_capacity = std::max(m_size + li_more, 2 * m_capacity);
    std::unique_ptr<char16_t[]> lp_data(new char16_t[li_capacity]);
    if (m_size) std::copy(m_data.get(), m_data.get() + m_size, lp_data.get());
    m_data = std::move(lp_data);
    m_capacity = li_capacity;
  }
  return m_data.get() + m_size;
}

long reference_table::importfile(const std::filesystem::path& file) {
  std::error_code ec;
  // A directory opens as a stream on some systems and reads as empty: it is no readable file.
  if (!std::filesystem::is_regular_file(file, ec)) return -1;
  std::ifstream in(file, std::ios::binary);
  if (!in) return -1;
  const auto li_size = std::filesystem::file_size(file, ec);
  return import_stream(in, ec ? 0 : static_cast<std::size_t>(li_size));
}

long reference_table::importfile(std::istream& in) { return import_stream(in, 0); }

long reference_table::import_stream(std::istream& in, std::size_t li_size_hint) {
  const std::size_t li_before = m_row_count, li_pool_before = m_pool.size();
  const std::size_t li_offsets_before = m_offsets.size(), li_numbers_before = m_numbers.size();
  // Room for the whole file at once: a byte never makes more than one code unit (four bytes make
  // two), and reserved room that is never written costs no memory. Rows take 8 bytes or more.
  m_pool.reserve_more(li_size_hint);
  m_offsets.reserve(m_offsets.size() + (li_size_hint / 8 + 1) * m_definition.columns.size());
  m_numbers.reserve(m_numbers.size() + (li_size_hint / 8 + 1) * m_number_columns);

  // The file is read in pieces that end after a line feed, so that no line, and so no character,
  // is cut; only one piece is held at a time.
  std::string ls_buffer(std::size_t{1} << 16, '\0');
  std::size_t li_kept = 0;
  utf8_reader lo_reader;
  bool lb_first = true;
  for (;;) {
    in.read(ls_buffer.data() + li_kept, static_cast<std::streamsize>(ls_buffer.size() - li_kept));
    const std::size_t li_have = li_kept + static_cast<std::size_t>(in.gcount());
    const bool lb_end = !in;
    std::string_view ls_piece(ls_buffer.data(), li_have);
    const std::size_t li_skip = lb_first && ls_piece.starts_with("\xEF\xBB\xBF") ? 3 : 0;  // byte-order mark
    std::size_t li_cut = li_have;
    if (!lb_end) {
      const std::size_t li_lf = ls_piece.rfind('\n');
      if (li_lf == std::string_view::npos) {
        // A line longer than the buffer: read on with a larger one.
        li_kept = li_have;
        ls_buffer.resize(2 * ls_buffer.size());
        continue;
      }
      li_cut = li_lf + 1;
    }
    read_utf8(ls_piece.substr(li_skip, li_cut - li_skip), lo_reader, lb_end);
    lb_first = false;
    std::copy(ls_buffer.begin() + static_cast<std::ptrdiff_t>(li_cut),
              ls_buffer.begin() + static_cast<std::ptrdiff_t>(li_have), ls_buffer.begin());
    li_kept = li_have - li_cut;
    if (lb_end) break;
  }
  if (in.bad()) {
    // An unreadable stream leaves the table as it was.
    m_row_count = li_before;
    m_pool.set_size(li_pool_before);
    m_offsets.resize(li_offsets_before);
    m_numbers.resize(li_numbers_before);
    return -1;
  }
  build_indexes();
  filter();
  return static_cast<long>(m_row_count - li_before);
}

void reference_table::read_utf8(std::string_view bytes, utf8_reader& reader, bool lb_last) {
  // Fields are decoded straight into the pool. A bad sequence becomes one U+FFFD, exactly as
  // utf8_to_u16 replaces it (a bad lead byte alone; a cut, overlong or out-of-range sequence with
  // the continuation bytes after its lead), so a damaged line reads as if the whole file had been
  // converted first.
  const std::size_t li_columns = m_definition.columns.size();
  char16_t* const lp_base = m_pool.reserve_more(bytes.size()) - m_pool.size();
  char16_t* lp_out = lp_base + m_pool.size();
  std::size_t li_column = reader.m_column;
  bool lb_line_empty = reader.m_line_empty;
  const int* const lp_number_slot = m_number_slot.data();
  const auto end_field = [&] {
    if (li_column < li_columns) {
      const std::size_t li_end = static_cast<std::size_t>(lp_out - lp_base);
      if (lp_number_slot[li_column] >= 0) {
        const std::size_t li_begin = m_offsets.back();
        m_numbers.push_back(parse_number(std::u16string_view(lp_base + li_begin, li_end - li_begin)));
      }
      m_offsets.push_back(static_cast<std::uint32_t>(li_end));
    }
    ++li_column;
  };
  const auto end_line = [&] {
    if (!lb_line_empty) {
      // Missing fields are empty texts.
      while (li_column < li_columns) end_field();
      ++m_row_count;
    }
    li_column = 0;
    lb_line_empty = true;
  };
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const lp_end = p + bytes.size();
  const auto lf_trail = [](unsigned char c) { return (c & 0xC0) == 0x80; };
  while (p < lp_end) {
    const unsigned char c = *p;
    if (static_cast<unsigned char>(c - 0x20) < 0x60) {
      // Plain ASCII, the bulk of both files.
      lb_line_empty = false;
      *lp_out++ = c;
      ++p;
      continue;
    }
    if (c == '\n' || (c == '\r' && (p + 1 == lp_end || p[1] == '\n'))) {
      // CR before LF (or at the very end) belongs to the line end.
      end_line();
      p += c == '\r' && p + 1 < lp_end ? 2 : 1;
      continue;
    }
    lb_line_empty = false;
    if (c == '\t') {
      end_field();
      ++p;
      if (li_column >= li_columns) {
        // Extra fields are read past; whatever they hold changes no kept text.
        while (p < lp_end && *p != '\n' && !(*p == '\r' && (p + 1 == lp_end || p[1] == '\n'))) ++p;
      }
      continue;
    }
    if (c < 0x80) {
      *lp_out++ = c;
      ++p;
      continue;
    }
    if ((c & 0xF0) == 0xE0 && lp_end - p >= 3 && lf_trail(p[1]) && lf_trail(p[2])) {
      // Three bytes, as every Chinese character of the files takes.
      const char16_t lc = static_cast<char16_t>(((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
      if (lc >= 0x800 && (lc < 0xD800 || lc > 0xDFFF)) {
        *lp_out++ = lc;
        p += 3;
        continue;
      }
    }
    const std::size_t li_length = (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (li_length == 0) {
      *lp_out++ = replacement_character;
      ++p;
      continue;
    }
    std::size_t li_trails = 1;
    while (li_trails < li_length && p + li_trails < lp_end && lf_trail(p[li_trails])) ++li_trails;
    if (li_trails < li_length && p + li_trails == lp_end) {
      // Cut off by the end of the text.
      *lp_out++ = replacement_character;
      p = lp_end;
      break;
    }
    char32_t lc = c & (0x7F >> li_length);
    for (std::size_t i = 1; i < li_trails; ++i) lc = (lc << 6) | (p[i] & 0x3F);
    const bool lb_overlong =
        (li_length == 2 && lc < 0x80) || (li_length == 3 && lc < 0x800) || (li_length == 4 && lc < 0x10000);
    if (li_trails < li_length || lb_overlong || lc > 0x10FFFF || (lc >= 0xD800 && lc <= 0xDFFF)) {
      *lp_out++ = replacement_character;
      ++p;
      while (p < lp_end && lf_trail(*p)) ++p;
      continue;
    }
    if (lc < 0x10000) {
      *lp_out++ = static_cast<char16_t>(lc);
    } else {
      *lp_out++ = static_cast<char16_t>(0xD800 + ((lc - 0x10000) >> 10));
      *lp_out++ = static_cast<char16_t>(0xDC00 + ((lc - 0x10000) & 0x3FF));
    }
    p += li_length;
  }
  if (lb_last) end_line();
  m_pool.set_size(static_cast<std::size_t>(lp_out - lp_base));
  reader.m_column = li_column;
  reader.m_line_empty = lb_line_empty;
}

long reference_table::import_text(std::u16string_view text) {
  const std::size_t li_before = m_row_count;
  m_pool.reserve_more(text.size());
  std::size_t li_start = 0;
  while (li_start < text.size()) {
    std::size_t li_end = text.find(u'\n', li_start);
    if (li_end == std::u16string_view::npos) li_end = text.size();
    std::u16string_view ls_line = text.substr(li_start, li_end - li_start);
    if (!ls_line.empty() && ls_line.back() == u'\r') ls_line.remove_suffix(1);
    if (!ls_line.empty()) append_row(ls_line);
    li_start = li_end + 1;
  }
  build_indexes();
  filter();
  return static_cast<long>(m_row_count - li_before);
}

void reference_table::append_row(std::u16string_view line) {
  const std::size_t li_columns = m_definition.columns.size();
  std::size_t li_field_start = 0;
  for (std::size_t c = 0; c < li_columns; ++c) {
    std::u16string_view ls_field;
    if (li_field_start <= line.size()) {
      std::size_t li_tab = line.find(u'\t', li_field_start);
      if (li_tab == std::u16string_view::npos) li_tab = line.size();
      ls_field = line.substr(li_field_start, li_tab - li_field_start);
      li_field_start = li_tab + 1;
    }
    std::copy(ls_field.begin(), ls_field.end(), m_pool.reserve_more(ls_field.size()));
    m_pool.set_size(m_pool.size() + ls_field.size());
    m_offsets.push_back(static_cast<std::uint32_t>(m_pool.size()));
    if (m_number_slot[c] >= 0) m_numbers.push_back(parse_number(ls_field));
  }
  ++m_row_count;
}

void reference_table::build_indexes() {
  for (std::size_t c = 0; c < m_definition.columns.size(); ++c)
    if (m_definition.columns[c].key) build_index(static_cast<int>(c));
}

void reference_table::build_index(int column) {
  key_order& lo_key = m_keys[static_cast<std::size_t>(column)];
  const auto lf_text = [&](std::size_t r) { return text_cell(r, column); };
  // A column already in order in the file (the readings of the author number table, the characters
  // of the dictionary) needs no order of its own and is searched by bisection.
  lo_key.m_sorted = true;
  const std::uint32_t* const lp_offsets = m_offsets.data() + column;
  const char16_t* const lp_pool = m_pool.data();
  for (std::size_t r = 1; r < m_row_count && lo_key.m_sorted; ++r) {
    const std::uint32_t* const lp_cell = lp_offsets + r * m_column_count;
    const std::uint32_t* const lp_before = lp_cell - m_column_count;
    const std::u16string_view ls_text(lp_pool + lp_cell[0], lp_cell[1] - lp_cell[0]);
    const std::u16string_view ls_before(lp_pool + lp_before[0], lp_before[1] - lp_before[0]);
    // Most neighbours differ in their first code unit already.
    lo_key.m_sorted = !ls_text.empty() && !ls_before.empty() && ls_text[0] != ls_before[0]
                          ? ls_before[0] < ls_text[0]
                          : !text_less(ls_text, ls_before);
  }
  lo_key.m_rows.clear();
  lo_key.m_rows.shrink_to_fit();
  lo_key.m_slots.clear();

  if (lo_key.m_sorted) return;

  // Otherwise the rows are grouped by text through a scratch hash, the groups put in the order of
  // their texts, and the rows laid out group by group, each group in file order; a hash of the
  // distinct texts then finds a group's first position in one probe.
  std::vector<std::uint32_t> ll_firsts;
  {
    std::vector<std::uint32_t> ll_group(m_row_count);  // the group of each row
    std::vector<std::uint32_t> ll_sample;              // the first row of each group
    {
      const std::size_t li_mask = std::bit_ceil(m_row_count + m_row_count / 2) - 1;
      std::vector<std::uint32_t> ll_scratch(li_mask + 1, no_position);
      for (std::size_t r = 0; r < m_row_count; ++r) {
        const std::u16string_view ls_text = lf_text(r);
        std::size_t li_slot = text_hash(ls_text) & li_mask;
        while (ll_scratch[li_slot] != no_position && lf_text(ll_sample[ll_scratch[li_slot]]) != ls_text)
          li_slot = (li_slot + 1) & li_mask;
        if (ll_scratch[li_slot] == no_position) {
          ll_scratch[li_slot] = static_cast<std::uint32_t>(ll_sample.size());
          ll_sample.push_back(static_cast<std::uint32_t>(r));
        }
        ll_group[r] = ll_scratch[li_slot];
      }
    }
    // Sorting by the first four code units first spares most full comparisons of texts.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> ll_ranked(ll_sample.size());
    for (std::size_t g = 0; g < ll_ranked.size(); ++g)
      ll_ranked[g] = {text_prefix(lf_text(ll_sample[g])), static_cast<std::uint32_t>(g)};
    std::sort(ll_ranked.begin(), ll_ranked.end(), [&](const auto& a, const auto& b) {
      if (a.first != b.first) return a.first < b.first;
      return text_less(lf_text(ll_sample[a.second]), lf_text(ll_sample[b.second]));
    });
    std::vector<std::uint32_t> ll_size(ll_sample.size(), 0);
    for (std::size_t r = 0; r < m_row_count; ++r) ++ll_size[ll_group[r]];
    ll_firsts.resize(ll_sample.size());
    std::uint32_t li_position = 0;
    for (const auto& [li_prefix, g] : ll_ranked) {
      ll_firsts[g] = li_position;
      li_position += ll_size[g];
    }
    std::vector<std::uint32_t> ll_next(ll_firsts);
    lo_key.m_rows.resize(m_row_count);
    for (std::size_t r = 0; r < m_row_count; ++r)
      lo_key.m_rows[ll_next[ll_group[r]]++] = static_cast<std::uint32_t>(r);
  }
  if (ll_firsts.empty()) return;
  const std::size_t li_mask = std::bit_ceil(ll_firsts.size() + ll_firsts.size() / 3 + 1) - 1;
  lo_key.m_slots.assign(li_mask + 1, no_position);
  for (const std::uint32_t li_first : ll_firsts) {
    std::size_t li_slot = text_hash(lf_text(key_row(column, li_first))) & li_mask;
    while (lo_key.m_slots[li_slot] != no_position) li_slot = (li_slot + 1) & li_mask;
    lo_key.m_slots[li_slot] = li_first;
  }
}

void reference_table::equal_range_of(int column, std::u16string_view value, key_range& range) const {
  const key_order& lo_key = m_keys[static_cast<std::size_t>(column)];
  range.m_begin = range.m_end = 0;
  if (lo_key.m_sorted) {
    range.m_end =
        first_position(0, m_row_count, [&](std::size_t r) { return text_less(value, text_cell(r, column)); });
    range.m_begin = first_position(0, range.m_end,
                                   [&](std::size_t r) { return !text_less(text_cell(r, column), value); });
    return;
  }
  if (lo_key.m_slots.empty()) return;
  const std::size_t li_mask = lo_key.m_slots.size() - 1;
  for (std::size_t li_slot = text_hash(value) & li_mask; lo_key.m_slots[li_slot] != no_position;
       li_slot = (li_slot + 1) & li_mask) {
    const std::uint32_t li_first = lo_key.m_slots[li_slot];
    if (text_cell(key_row(column, li_first), column) != value) continue;
    // The end of the group: gallop ahead, then bisect, as most groups are short.
    const auto lf_past = [&](std::size_t p) { return text_cell(key_row(column, p), column) != value; };
    std::size_t li_low = li_first + 1, li_step = 1;
    while (li_low + li_step <= m_row_count && !lf_past(li_low + li_step - 1)) {
      li_low += li_step;
      li_step *= 2;
    }
    range.m_begin = li_first;
    range.m_end = first_position(li_low, std::min(li_low + li_step, m_row_count), lf_past);
    return;
  }
}

std::uint32_t reference_table::key_row(int column, std::size_t position) const {
  const key_order& lo_key = m_keys[static_cast<std::size_t>(column)];
  return lo_key.m_sorted ? static_cast<std::uint32_t>(position) : lo_key.m_rows[position];
}

bool reference_table::key_range_of(const compiled_comparison& part, key_range& range) const {
  if (!m_use_indexes || !m_definition.columns[static_cast<std::size_t>(part.column)].key) return false;
  range.m_column = part.column;
  if (part.op == comparison::kind::equals) {
    equal_range_of(part.column, part.value, range);
    range.m_equal = true;
    return true;
  }
  range.m_begin = 0;
  range.m_end = first_position(0, m_row_count, [&](std::size_t p) {
    return text_less(part.value, text_cell(key_row(part.column, p), part.column));
  });
  range.m_equal = false;
  return true;
}

bool reference_table::in_file_order(const key_range& range) const {
  // Equal texts keep file order among themselves; a range of several texts only in a sorted column.
  return range.m_equal || m_keys[static_cast<std::size_t>(range.m_column)].m_sorted;
}

std::vector<reference_table::compiled_comparison> reference_table::compile(const condition& cond,
                                                                           bool& ok) const {
  std::vector<compiled_comparison> lds_out;
  ok = true;
  for (const auto& part : cond.parts) {
    const int li_column = column_index(part.column);
    if (li_column < 0) ok = false;
    lds_out.push_back({li_column, part.op, part.value});
  }
  return lds_out;
}

std::u16string_view reference_table::text_cell(std::size_t full_row, int column) const {
  const std::size_t li_cell = full_row * m_column_count + static_cast<std::size_t>(column);
  const std::uint32_t li_begin = m_offsets[li_cell];
  return std::u16string_view(m_pool.data() + li_begin, m_offsets[li_cell + 1] - li_begin);
}

std::int32_t reference_table::number_cell(std::size_t full_row, int column) const {
  const int li_slot = m_number_slot[static_cast<std::size_t>(column)];
  return m_numbers[full_row * m_number_columns + static_cast<std::size_t>(li_slot)];
}

bool reference_table::meets(std::size_t full_row, const std::vector<compiled_comparison>& cond) const {
  for (const auto& part : cond) {
    const std::u16string_view ls_cell = text_cell(full_row, part.column);
    // Values are literals: equality is identity of code units, "at most" the code-unit order.
    const bool lb_holds =
        part.op == comparison::kind::equals ? ls_cell == part.value : !text_less(part.value, ls_cell);
    if (!lb_holds) return false;
  }
  return true;
}

bool reference_table::setfilter(condition cond) {
  bool lb_ok = false;
  auto lds_cond = compile(cond, lb_ok);
  if (!lb_ok) return false;
  m_condition = std::move(lds_cond);
  return true;
}

void reference_table::filter_by_scan(const std::vector<compiled_comparison>& cond) {
  for (std::size_t r = 0; r < m_row_count; ++r)
    if (meets(r, cond)) m_visible.push_back(static_cast<std::uint32_t>(r));
  m_view = view_kind::list;
  m_count = m_visible.size();
}

bool reference_table::filter() {
  m_visible.clear();
  m_first = 0;
  if (m_condition.empty()) {
    m_view = view_kind::rows;
    m_count = m_row_count;
    return true;
  }
  // The narrowest key range among the comparisons supplies the candidates.
  key_range lo_best;
  bool lb_keyed = false;
  for (const auto& part : m_condition) {
    key_range lo_range;
    if (key_range_of(part, lo_range) && (!lb_keyed || lo_range.size() < lo_best.size())) {
      lo_best = lo_range;
      lb_keyed = true;
    }
  }
  if (!lb_keyed) {
    filter_by_scan(m_condition);
    return true;
  }
  if (m_condition.size() == 1 && in_file_order(lo_best)) {
    // The range itself is the view: no row is copied.
    const bool lb_sorted = m_keys[static_cast<std::size_t>(lo_best.m_column)].m_sorted;
    m_view = lb_sorted ? view_kind::rows : view_kind::key;
    m_view_column = lo_best.m_column;
    m_first = lo_best.m_begin;
    m_count = lo_best.size();
    return true;
  }
  for (std::size_t p = lo_best.m_begin; p < lo_best.m_end; ++p) {
    const std::uint32_t li_row = key_row(lo_best.m_column, p);
    if (meets(li_row, m_condition)) m_visible.push_back(li_row);
  }
  if (!in_file_order(lo_best)) std::sort(m_visible.begin(), m_visible.end());
  m_view = view_kind::list;
  m_count = m_visible.size();
  return true;
}

long reference_table::rowcount() const { return static_cast<long>(m_count); }

std::size_t reference_table::full_row_of(long visible_row) const {
  const auto li_pos = static_cast<std::size_t>(visible_row - 1);
  switch (m_view) {
    case view_kind::rows:
      return m_first + li_pos;
    case view_kind::key:
      return key_row(m_view_column, m_first + li_pos);
    case view_kind::list:
      break;
  }
  return m_visible[li_pos];
}

long reference_table::find_by_scan(const std::vector<compiled_comparison>& cond, long start, long end) const {
  for (long r = start; r <= end; ++r)
    if (meets(full_row_of(r), cond)) return r;
  return 0;
}

long reference_table::find_by_key(const std::vector<compiled_comparison>& cond, const key_range& range,
                                  long start, long end) const {
  // The range's rows ascend in file order, as the visible rows do: walk those between the first and
  // the last visible row of the window, and take the first that is visible and meets every part.
  const std::size_t li_low = full_row_of(start), li_high = full_row_of(end);
  std::size_t p = first_position(range.m_begin, range.m_end,
                                 [&](std::size_t q) { return key_row(range.m_column, q) >= li_low; });
  for (; p < range.m_end; ++p) {
    const std::size_t li_row = key_row(range.m_column, p);
    if (li_row > li_high) break;
    long ll_visible = 0;
    if (m_view == view_kind::rows) {
      ll_visible = static_cast<long>(li_row - m_first) + 1;
    } else {
      const auto li_pos =
          first_position(static_cast<std::size_t>(start), static_cast<std::size_t>(end) + 1,
                         [&](std::size_t v) { return full_row_of(static_cast<long>(v)) >= li_row; });
      if (full_row_of(static_cast<long>(li_pos)) != li_row) continue;
      ll_visible = static_cast<long>(li_pos);
    }
    if (meets(li_row, cond)) return ll_visible;
  }
  return 0;
}

long reference_table::find(const condition& cond, long start, long end) const {
  bool lb_ok = false;
  const auto lds_cond = compile(cond, lb_ok);
  if (!lb_ok) return 0;
  const long ll_count = rowcount();
  if (start < 1) start = 1;
  if (end > ll_count) end = ll_count;
  if (start > end) return 0;
  // A key range pays off when it holds fewer rows of the window than the window has rows; a window
  // of a few rows (one surname's segments) is simply read.
  const auto li_window = static_cast<std::size_t>(end - start + 1);
  if (li_window <= 8) return find_by_scan(lds_cond, start, end);
  const std::size_t li_low = full_row_of(start), li_high = full_row_of(end);
  key_range lo_best;
  std::size_t li_best_cost = li_window;
  for (const auto& part : lds_cond) {
    key_range lo_range;
    if (!key_range_of(part, lo_range) || !in_file_order(lo_range)) continue;
    lo_range.m_begin = first_position(lo_range.m_begin, lo_range.m_end,
                                      [&](std::size_t q) { return key_row(part.column, q) >= li_low; });
    const std::size_t li_end = first_position(
        lo_range.m_begin, lo_range.m_end, [&](std::size_t q) { return key_row(part.column, q) > li_high; });
    std::size_t li_cost = li_end - lo_range.m_begin;
    if (m_view != view_kind::rows) li_cost *= static_cast<std::size_t>(std::bit_width(li_window));
    if (li_cost < li_best_cost) {
      li_best_cost = li_cost;
      lo_best = lo_range;
      lo_best.m_end = li_end;
    }
  }
  if (lo_best.m_column < 0) return find_by_scan(lds_cond, start, end);
  return find_by_key(lds_cond, lo_best, start, end);
}

std::optional<std::u16string_view> reference_table::text_at(int column, long row) const {
  if (column < 0 || static_cast<std::size_t>(column) >= m_definition.columns.size() || row < 1 ||
      row > rowcount())
    return std::nullopt;
  return text_cell(full_row_of(row), column);
}

std::optional<std::int32_t> reference_table::number_at(int column, long row) const {
  if (column < 0 || static_cast<std::size_t>(column) >= m_definition.columns.size() || row < 1 ||
      row > rowcount())
    return std::nullopt;
  const std::size_t li_row = full_row_of(row);
  if (m_number_slot[static_cast<std::size_t>(column)] < 0) return parse_number(text_cell(li_row, column));
  return number_cell(li_row, column);
}

std::optional<std::u16string> reference_table::get_text(std::string_view column, long row) const {
  const int li_column = column_index(column);
  if (li_column < 0 || row < 1 || row > rowcount()) return std::nullopt;
  const std::size_t li_row = full_row_of(row);
  if (m_number_slot[static_cast<std::size_t>(li_column)] >= 0) {
    // Number columns read back as the decimal text of their value.
    return utf8_to_u16(std::to_string(number_cell(li_row, li_column)));
  }
  return std::u16string(text_cell(li_row, li_column));
}

std::optional<std::int32_t> reference_table::get_number(std::string_view column, long row) const {
  return number_at(column_index(column), row);
}

}  // namespace zzh
