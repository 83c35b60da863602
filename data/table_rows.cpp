// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "data/table_rows.h"

#include <algorithm>

namespace zzh {

table_rows::table_rows(const table_definition& definition)
    : m_definition(definition),
      m_column_count(definition.columns.size()),
      m_number_slot(definition.columns.size(), -1),
      m_keys(definition.columns.size()),
      m_deferred(std::make_unique<deferred_order[]>(definition.columns.size())) {
  int numbers = 0;
  // Number columns get consecutive slots, the others keep -1. The author table's five columns
  // become -1, -1, -1, 0, 1, and number_cell then steps through m_numbers two values per row.
  for (std::size_t c = 0; c < m_column_count; ++c)
    if (m_definition.columns[c].kind == column_kind::number) m_number_slot[c] = numbers++;
  m_number_columns = static_cast<std::size_t>(numbers);
}

int table_rows::column_index(std::string_view column) const {
  for (std::size_t i = 0; i < m_column_count; ++i)
    if (m_definition.columns[i].name == column) return static_cast<int>(i);
  return -1;
}

table_rows::table_rows(const table_rows& other)
    : m_definition(other.m_definition),
      m_column_count(other.m_column_count),
      m_row_count(other.m_row_count),
      m_pool(other.m_pool),
      m_offsets(other.m_offsets),
      m_number_slot(other.m_number_slot),
      m_number_columns(other.m_number_columns),
      m_numbers(other.m_numbers),
      m_deferred(std::make_unique<deferred_order[]>(other.m_column_count)) {
  // An order being built on another thread is not copied half-done: the copy takes the columns as
  // checked and builds its own orders when it needs them.
  m_keys.resize(m_column_count);
  // check_order is handed this table, so it runs in the body, after the pool and offsets have been
  // copied.
  for (std::size_t c = 0; c < m_column_count; ++c)
    if (m_definition.columns[c].key) m_keys[c].check_order(*this, static_cast<int>(c));
}

void table_rows::build_indexes() {
  // A once_flag cannot be reset, so the whole array is replaced. This also sets the lookup counts
  // back to zero, and no other thread may be using the table meanwhile.
  m_deferred = std::make_unique<deferred_order[]>(m_column_count);
  for (std::size_t c = 0; c < m_column_count; ++c)
    if (m_definition.columns[c].key) m_keys[c].check_order(*this, static_cast<int>(c));
}

// Callers that arrive during a build wait in call_once until it ends. If the build throws, the
// flag stays open and the next caller tries again.
void table_rows::build_deferred_order(int column) const {
  deferred_order& deferred = m_deferred[static_cast<std::size_t>(column)];
  std::call_once(deferred.once, [&] {
    // The only change after loading; call_once publishes it to every thread that asks.
    m_keys[static_cast<std::size_t>(column)].build_order(*this, column);
    // Stored last, with release, so that a thread whose acquire load sees true also sees the
    // finished order.
    deferred.built.store(true, std::memory_order_release);
  });
}

bool table_rows::index_pays_off(int column) const {
  if (m_keys[static_cast<std::size_t>(column)].sorted()) return true;
  deferred_order& deferred = m_deferred[static_cast<std::size_t>(column)];
  if (deferred.built.load(std::memory_order_acquire)) return true;
  // fetch_add returns the count before this lookup, hence the + 1: with a limit of 4, lookups one
  // to three answer false and the fourth true. Nothing is built here; index() does that.
  return deferred.lookups.fetch_add(1, std::memory_order_relaxed) + 1 >= lookups_before_order;
}

table_rows::text_pool& table_rows::text_pool::operator=(const text_pool& other) {
  if (this == &other) return *this;
  m_data.reset(other.m_size ? new char16_t[other.m_size] : nullptr);
  if (other.m_size) std::copy(other.m_data.get(), other.m_data.get() + other.m_size, m_data.get());
  // The copy holds just the used units and drops the spare room, so its next non-empty reservation
  // reallocates.
  m_size = m_capacity = other.m_size;
  return *this;
}

char16_t* table_rows::text_pool::reserve_more(std::size_t more) {
  if (m_capacity - m_size < more) {
    // At least doubling keeps repeated small pieces from copying the text each time: size 100,
    // capacity 120 and 50 more give max(150, 240) = 240. Growing invalidates pointers handed out
    // earlier.
    const std::size_t capacity = std::max(m_size + more, 2 * m_capacity);
    std::unique_ptr<char16_t[]> data(new char16_t[capacity]);
    if (m_size) std::copy(m_data.get(), m_data.get() + m_size, data.get());
    m_data = std::move(data);
    m_capacity = capacity;
  }
  return m_data.get() + m_size;
}

}  // namespace zzh
