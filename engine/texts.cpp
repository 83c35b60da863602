// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "engine/texts.h"

#include "engine/session.h"
#include "engine/table_loading.h"
#include "util/text_utils.h"

namespace zzh {

// Assembles the messages that need a surname, path, limit or size put into fixed wording. The
// functions under texts build their result from their arguments and the length limits alone, while
// the last two read the state of the loaded tables and return an empty string when there is
// nothing to report. No function here keeps state, so call order does not matter.
std::u16string texts::chooser_title(std::u16string_view surname) {
  return u"为多音字“" + std::u16string(surname) + u"”选择读音";
}

std::u16string texts::guide_not_opened(std::u16string_view guide) {
  return u"无法打开使用说明，请用浏览器打开这个文件：\n" + std::u16string(guide);
}

std::u16string texts::guide_not_found(std::u16string_view link, const std::vector<std::u16string>& folders) {
  std::u16string text = u"没有找到使用说明 " + std::u16string(link) + u"，它应在以下文件夹之一：";
  // The line feed goes before each folder, so the text has none at its end; with no folders it
  // stops at the colon.
  for (const auto& folder : folders) text += u"\n" + folder;
  return text;
}

std::u16string texts::over_limit_in_batch() {
  // The digits come from the constant, so the message follows a changed limit.
  return u"more than " + utf8_to_u16(std::to_string(batch_length_limit)) +
         u" Chinese characters after preparation; not numbered";
}

std::u16string texts::over_limit_in_service() {
  return u"the name has more than " + utf8_to_u16(std::to_string(batch_length_limit)) +
         u" Chinese characters after preparation and is not numbered";
}

std::u16string texts::over_typed_limit_in_batch() {
  return u"more than " + utf8_to_u16(std::to_string(typed_length_limit)) +
         u" UTF-16 code units as typed; not numbered";
}

std::u16string texts::over_typed_limit_in_service() {
  return u"the name has more than " + utf8_to_u16(std::to_string(typed_length_limit)) +
         u" UTF-16 code units as typed and is not numbered";
}

std::string texts::usual_readings_unreadable(std::string_view file) {
  return std::string(file) + ": cannot be read";
}

std::string texts::manifest_disagrees(std::string_view container_name, std::string_view differences) {
  return "disagrees with " + std::string(container_name) + " (" + std::string(differences) + ")";
}

// The problem must be a predicate without a subject, since the file name is put before it: "cannot
// be read as a manifest" fits. Both parts must be UTF-8, as they are joined before the conversion.
std::u16string texts::table_changed(std::string_view manifest_file, std::string_view problem) {
  return utf8_to_u16(std::string(manifest_file) + " " + std::string(problem) +
                     ": the table was changed since it was installed (zzh table install)");
}

std::u16string table_in_use_text(const table_source& source) {
  if (source.shipped_table()) return {};
  const table_origin& table = source.container;
  // A path wins over a label when both are set.
  const std::u16string where = table.path.empty() ? table.label : u16_of_path(table.path);
  return u"　　本次使用的著者号码表不是本系统自带的开放表，而是：" + where + u"（" +
         utf8_to_u16(std::to_string(table.size)) + u" 字节）。";
}

// A problem "a.txt: cannot be read" gives "usual readings not used: a.txt: cannot be read;
// polyphonic surnames take their first reading".
std::string usual_readings_not_used_text(const loaded_tables& tables) {
  if (tables.usual_readings_problem().empty()) return {};
  return "usual readings not used: " + tables.usual_readings_problem() +
         "; polyphonic surnames take their first reading";
}

}  // namespace zzh
