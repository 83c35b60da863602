// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The boundary between the core's text (std::u16string) and Qt's (QString). Both are UTF-16 code
// units, so each direction is a plain copy, never a transcoding: a name keeps every code unit,
// unpaired surrogates included.
#pragma once

#include <QString>
#include <string>
#include <string_view>

/// The core's text as a QString, code unit for code unit.
inline QString to_qstring(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

/// A QString as the core's text, code unit for code unit.
inline std::u16string to_u16(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                        static_cast<std::size_t>(text.size()));
}
