// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh-gui.exe: the desktop program on Windows, written against the Win32 API (user32, comctl32 v6,
// shell32). It opens the main window (main_window.h), which finds its data files in the folders zzh
// uses too, and runs the window's messages until it closes.

#include <windows.h>
// After windows.h, which it builds on.
#include <commctrl.h>

#include "app-win32/main_window.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_LINK_CLASS | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  HWND window = create_main_window(instance);
  if (!window) return 1;
  if (!start_main_window(window)) {
    DestroyWindow(window);
    return 1;
  }
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (IsDialogMessageW(window, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  release_main_window();
  return 0;
}
