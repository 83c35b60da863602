// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Layout units on Windows: an eighth of a dialog unit, mapped through the dialog's font and DPI.
#pragma once

#include <windows.h>

/// Gives dialog the outer size (frame and title bar included) of width x height layout units, as
/// the layout measures a window, and keeps its centre where it was.
inline void fit_outer_size(HWND dialog, int width, int height) {
  RECT size{0, 0, width, height};
  MapDialogRect(dialog, &size);
  const int outer_width = (size.right + 4) / 8, outer_height = (size.bottom + 4) / 8;
  RECT now{};
  GetWindowRect(dialog, &now);
  const int x = (now.left + now.right - outer_width) / 2, y = (now.top + now.bottom - outer_height) / 2;
  SetWindowPos(dialog, nullptr, x, y, outer_width, outer_height, SWP_NOZORDER | SWP_NOACTIVATE);
}
