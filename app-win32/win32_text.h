// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The boundary between the core's text (std::u16string) and the W functions' (wchar_t, UTF-16 on
// Windows): a plain copy of code units either way, as the Qt window's qt_text.h is.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wide characters are UTF-16 code units");

/// The core's text as a wide string, code unit for code unit.
inline std::wstring to_wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

/// A wide string as the core's text, code unit for code unit.
inline std::u16string to_u16(std::wstring_view text) { return std::u16string(text.begin(), text.end()); }

/// The whole text of a window (a control's text, a title).
inline std::wstring window_text(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}
