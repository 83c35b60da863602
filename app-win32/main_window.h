// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The main window of zzh-gui.exe, with the controls, texts, mnemonics and tab order of the Qt
// window in app/. It is a modeless dialog, so that Windows' dialog manager gives it tab order,
// mnemonics and the default button. Its start-up loads the two reference tables through the core's
// zzh::load_tables (the container is decoded in memory, no file written), showing the boxes the core
// reports, modal and in order, before the window shows; each request numbers the typed name through
// a zzh::session; the copy button puts the number on the clipboard; the link opens the user guide.
#pragma once

#include <windows.h>

/// The main window, made hidden from its dialog resource; nullptr when it cannot be made.
HWND create_main_window(HINSTANCE instance);

/// Runs the start-up sequence, showing its boxes, then shows the window with the focus in the name
/// field. False when the container is missing: the box has been shown and no table is loaded.
bool start_main_window(HWND window);

/// Frees what the window drew with, once its message loop has ended.
void release_main_window();
