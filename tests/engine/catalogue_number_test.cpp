// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "engine/catalogue_number.h"

#include <gtest/gtest.h>

#include "util/text_utils.h"

namespace zzh {
namespace {

TEST(catalogue_number, parse_catalogue_number) {
  const struct {
    const char* value;
    const char* number;  // "" for none
  } cases[] = {
      {"Z156", "Z156"},       {"Z156:2", "Z156"},    {"Z156/3", "Z156"},     {"Z156-1", "Z156"},
      {"Z156(2)", "Z156"},    {" z56 v.2", "Z056"},  {"Z015.91", "Z015.91"}, {"Z015.912", "Z015"},
      {"Z015.5", "Z015"},     {"1234", ""},          {"", ""},               {"Z", ""},
      {"ZZ12", ""},           {"Z12a", ""},          {"Z1234567", ""},       {"号12", ""},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_catalogue_number(c.value);
    EXPECT_EQ(parsed ? u16_to_utf8(parsed->text()) : "", c.number) << c.value;
  }
}

}  // namespace
}  // namespace zzh
