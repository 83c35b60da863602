// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "data/table_rows.h"

#include <algorithm>

namespace zzh {

table_rows::table_rows(const table_definition& definition)
    : m_definition(definition),
      m_column_count(definition.columns.size()),
      m_number_slot(definition.columns.size(), -1),
      m_keys(definition.columns.size()) {
  int numbers = 0;
  for (std::size_t c = 0; c < m_column_count; ++c)
    if (m_definition.columns[c].kind == column_kind::number) m_number_slot[c] = numbers++;
  m_number_columns = static_cast<std::size_t>(numbers);
}

int table_rows::column_index(std::string_view column) const {
  for (std::size_t i = 0; i < m_column_count; ++i)
    if (m_definition.columns[i].name == column) return static_cast<int>(i);
  return -1;
}

void table_rows::build_indexes() {
  for (std::size_t c = 0; c < m_column_count; ++c)
    if (m_definition.columns[c].key) m_keys[c].build(*this, static_cast<int>(c));
}

table_rows::text_pool& table_rows::text_pool::operator=(const text_pool& other) {
  if (this == &other) return *this;
  m_data.reset(other.m_size ? new char16_t[other.m_size] : nullptr);
  if (other.m_size) std::copy(other.m_data.get(), other.m_data.get() + other.m_size, m_data.get());
  m_size = m_capacity = other.m_size;
  return *this;
}

char16_t* table_rows::text_pool::reserve_more(std::size_t more) {
  if (m_capacity - m_size < more) {
    const std::size_t capacity = std::max(m_size + more, 2 * m_capacity);
    std::unique_ptr<char16_t[]> data(new char16_t[capacity]);
    if (m_size) std::copy(m_data.get(), m_data.get() + m_size, data.get());
    m_data = std::move(data);
    m_capacity = capacity;
  }
  return m_data.get() + m_size;
}

}  // namespace zzh
