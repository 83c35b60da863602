// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "app-win32/reading_chooser.h"

#include "app-win32/dialog_layout.h"
#include "app-win32/resource.h"
#include "app-win32/win32_text.h"
#include "engine/texts.h"

namespace {

struct chooser_state {
  const zzh::reading_question* question;
  std::u16string chosen;
  HFONT list_font = nullptr;
};

// The list's font: Tahoma 16 points, bold, at the dialog's DPI.
HFONT list_font_for(HWND dialog) {
  const int dpi = static_cast<int>(GetDpiForWindow(dialog));
  return CreateFontW(-MulDiv(16, dpi, 72), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Tahoma");
}

// The selected item's text, or the empty text when none is selected.
std::u16string selected_reading(HWND list) {
  const LRESULT index = SendMessageW(list, LB_GETCURSEL, 0, 0);
  if (index == LB_ERR) return {};
  std::wstring text(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, index, 0)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()))));
  return to_u16(text);
}

void set_list_font(HWND dialog, chooser_state& state) {
  HFONT old = state.list_font;
  state.list_font = list_font_for(dialog);
  SendDlgItemMessageW(dialog, ZZH_READING_LIST, WM_SETFONT, reinterpret_cast<WPARAM>(state.list_font), TRUE);
  if (old) DeleteObject(old);
}

INT_PTR CALLBACK chooser_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* state = reinterpret_cast<chooser_state*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      state = reinterpret_cast<chooser_state*>(lparam);
      SetWindowLongPtrW(dialog, DWLP_USER, lparam);
      set_list_font(dialog, *state);
      HWND list = GetDlgItem(dialog, ZZH_READING_LIST);
      for (const auto& reading : state->question->readings)
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(to_wide(reading).c_str()));
      SetWindowTextW(dialog, to_wide(zzh::texts::chooser_title(state->question->surname)).c_str());
      // The usual reading is preselected (the first when the question names none), so that Enter
      // takes the reading a batch would take.
      const auto count = static_cast<std::size_t>(SendMessageW(list, LB_GETCOUNT, 0, 0));
      const std::size_t usual = state->question->usual_reading_index;
      if (count > 0) SendMessageW(list, LB_SETCURSEL, usual < count ? usual : 0, 0);
      fit_outer_size(dialog, 992, 684);
      return TRUE;  // the focus goes to the list, the first control
    }
    case WM_DPICHANGED_AFTERPARENT:
    case WM_DPICHANGED:
      set_list_font(dialog, *state);
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDOK:      // the button: click, Enter
        case IDCANCEL:  // Esc is the same button
          state->chosen = selected_reading(GetDlgItem(dialog, ZZH_READING_LIST));
          EndDialog(dialog, IDOK);
          return TRUE;
        case ZZH_READING_LIST:
          // The double-click has selected the item under the pointer; the press is posted, so the
          // dialog closes from its message loop exactly as for a click.
          if (HIWORD(wparam) == LBN_DBLCLK) PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
          return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      // A close by the window system (there is no close box): no choice.
      state->chosen.clear();
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    case WM_DESTROY:
      if (state && state->list_font) DeleteObject(state->list_font);
      return FALSE;
  }
  return FALSE;
}

}  // namespace

std::u16string choose_reading(HINSTANCE instance, HWND owner, const zzh::reading_question& question) {
  chooser_state state{&question, {}};
  DialogBoxParamW(instance, MAKEINTRESOURCEW(ZZH_CHOOSER_DIALOG), owner, chooser_procedure,
                  reinterpret_cast<LPARAM>(&state));
  return state.chosen;
}
