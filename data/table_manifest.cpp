// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "data/table_manifest.h"

#include <algorithm>
#include <charconv>

namespace zzh {

namespace {

// Digits are tested first because from_chars would take a leading minus for a signed type such as
// rows. An empty value is refused too.
template <typename Number>
bool read_decimal(std::string_view text, Number& number) {
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // A number too large for its type comes back with an error code, so it is refused rather than
  // cut down to fit.
  return error == std::errc() && end == text.data() + text.size();
}

// Upper-case digits are refused because manifest_differences compares digests as plain text, where
// "AB" and "ab" would differ.
bool is_digest(std::string_view text) {
  return text.size() == 64 &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace

std::filesystem::path manifest_path(const std::filesystem::path& container) {
  std::filesystem::path path = container;
  // += appends to the file name itself, where /= would start a new path component: "wincon.dll"
  // becomes "wincon.dll.manifest".
  path += ".manifest";
  return path;
}

std::string manifest_text(const table_manifest& manifest) {
  return "# zzh table manifest: the installed container beside it\n"
         "size " + std::to_string(manifest.size) + "\nsha256 " + manifest.sha256 + "\nrows " +
         std::to_string(manifest.rows) + "\n";
}

std::optional<table_manifest> parse_manifest(std::string_view text) {
  table_manifest manifest;
  bool size = false, digest = false, rows = false;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without LF needs its own case: npos + 1 wraps to 0, so nothing would be removed
    // and the loop would never end.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    // Only the first space separates; a second one stays in the value, so "size  5" fails the
    // digit test.
    const auto space = line.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view key = line.substr(0, space);
    const std::string_view value = line.substr(space + 1);
    // Each flag is also part of its condition, so a repeated key falls through to the last branch
    // and refuses the whole text.
    if (key == "size" && !size) {
      size = read_decimal(value, manifest.size);
      if (!size) return std::nullopt;
    } else if (key == "sha256" && !digest) {
      digest = is_digest(value);
      if (!digest) return std::nullopt;
      manifest.sha256 = std::string(value);
    } else if (key == "rows" && !rows) {
      rows = read_decimal(value, manifest.rows);
      if (!rows) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  if (!size || !digest || !rows) return std::nullopt;
  return manifest;
}

std::string manifest_differences(const table_manifest& manifest, const table_manifest& loaded) {
  std::string differences;
  const auto add = [&differences](bool differs, const char* what) {
    if (!differs) return;
    if (!differences.empty()) differences += ", ";
    differences += what;
  };
  add(manifest.size != loaded.size, "size");
  add(manifest.sha256 != loaded.sha256, "SHA-256");
  add(manifest.rows != loaded.rows, "rows");
  return differences;
}

}  // namespace zzh
