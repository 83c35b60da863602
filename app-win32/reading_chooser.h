// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The pronunciation chooser on Windows: a modal dialog with a title bar alone (no system menu, so
// no close, minimise or maximise box), in which the cataloguer picks the reading of a polyphonic
// surname. The engine opens it through its chooser seam with its question, whose usual reading is
// preselected;
// Enter and Esc both press the one button, and a double-click presses it for the item under the
// pointer. A close by the window system hands back the empty text, which the engine takes for no
// choice.
#pragma once

#include <windows.h>

#include <string>

#include "engine/pinyin_chooser.h"

/// Opens the chooser modally over owner and returns the reading chosen, exactly as listed.
std::u16string choose_reading(HINSTANCE instance, HWND owner, const zzh::reading_question& question);
