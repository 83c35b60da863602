// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "app-win32/main_window.h"

// After windows.h (through main_window.h), which they build on.
#include <commctrl.h>
#include <shellapi.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app-win32/dialog_layout.h"
#include "app-win32/reading_chooser.h"
#include "app-win32/resource.h"
#include "app-win32/win32_text.h"
#include "data/data_location.h"
#include "engine/session.h"
#include "engine/table_loading.h"
#include "engine/texts.h"
#include "util/text_utils.h"

namespace {

struct window_state {
  HINSTANCE instance = nullptr;
  std::unique_ptr<zzh::session> session;
  HBRUSH number_brush = nullptr;  // silver, behind the number
  HICON copy_icon = nullptr;
  HICON big_icon = nullptr, small_icon = nullptr;
};

window_state state;

std::vector<std::filesystem::path> search_folders() {
  return zzh::data_folders(zzh::program_folder(), zzh::data_environment::current());
}

// The boxes of the start-up, modal, with no owner: the window is not shown yet.
void show_startup_box(const zzh::startup_message& message) {
  std::u16string title = message.title;
  UINT icon = MB_ICONWARNING;
  switch (message.what) {
    case zzh::startup_message::kind::missing_container: {
      // The program's file name first, as Windows titles a missing component's box.
      wchar_t name[MAX_PATH] = {};
      GetModuleFileNameW(nullptr, name, MAX_PATH);
      title = to_u16(std::filesystem::path(name).filename().wstring()) + message.title;
      icon = MB_ICONERROR;
      break;
    }
    case zzh::startup_message::kind::warning:
      icon = MB_ICONWARNING;
      break;
    case zzh::startup_message::kind::empty_table:
      icon = MB_ICONINFORMATION;
      break;
  }
  MessageBoxW(nullptr, to_wide(message.text).c_str(), to_wide(title).c_str(), MB_OK | icon | MB_SETFOREGROUND);
}

// Whichever way a field gets the focus (Tab, mouse, mnemonic, after a request), its whole text is
// selected; posted, because a mouse press places the caret after the focus has come. The copy
// button lies on the number field's right end but after it in the tab order, which is also the
// order in which siblings lie over each other: the field lets the button take the mouse there, and
// has it drawn again over whatever the field has drawn.
LRESULT CALLBACK field_procedure(HWND field, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR) {
  switch (message) {
    case WM_SETFOCUS:
      PostMessageW(field, EM_SETSEL, 0, -1);
      break;
    case WM_NCHITTEST:
      if (GetDlgCtrlID(field) == ZZH_NUMBER_FIELD) {
        RECT button{};
        GetWindowRect(GetDlgItem(GetParent(field), ZZH_COPY_BUTTON), &button);
        const POINT at{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
        if (PtInRect(&button, at)) return HTTRANSPARENT;
      }
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(field, field_procedure, 0);
      break;
  }
  const LRESULT result = DefSubclassProc(field, message, wparam, lparam);
  if ((message == WM_PAINT || message == WM_NCPAINT || message == WM_CHAR || message == WM_SETTEXT) &&
      GetDlgCtrlID(field) == ZZH_NUMBER_FIELD)
    RedrawWindow(GetDlgItem(GetParent(field), ZZH_COPY_BUTTON), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  return result;
}

// The two multi-line texts leave Enter to the dialog, so that Enter anywhere in the window presses
// the default button, as in the Qt window.
LRESULT CALLBACK text_procedure(HWND text, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR) {
  if (message == WM_NCDESTROY) RemoveWindowSubclass(text, text_procedure, 0);
  LRESULT result = DefSubclassProc(text, message, wparam, lparam);
  if (message == WM_GETDLGCODE && lparam != 0 && reinterpret_cast<const MSG*>(lparam)->message == WM_KEYDOWN &&
      reinterpret_cast<const MSG*>(lparam)->wParam == VK_RETURN)
    result &= ~DLGC_WANTALLKEYS;
  return result;
}

// The toolkit's stock copy image: the common controls' standard toolbar images, at the DPI's size.
HICON stock_copy_icon(HWND dialog) {
  const bool large = GetDpiForWindow(dialog) >= 144;
  HWND toolbar = CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr, WS_CHILD, 0, 0, 0, 0, dialog, nullptr,
                                 state.instance, nullptr);
  SendMessageW(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  SendMessageW(toolbar, TB_LOADIMAGES, large ? IDB_STD_LARGE_COLOR : IDB_STD_SMALL_COLOR,
               reinterpret_cast<LPARAM>(HINST_COMMCTRL));
  auto images = reinterpret_cast<HIMAGELIST>(SendMessageW(toolbar, TB_GETIMAGELIST, 0, 0));
  HICON icon = images ? ImageList_GetIcon(images, STD_COPY, ILD_TRANSPARENT) : nullptr;
  DestroyWindow(toolbar);
  return icon;
}

void add_tooltip(HWND dialog, HWND tool, const wchar_t* text) {
  HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr, state.instance, nullptr);
  TOOLINFOW info{};
  info.cbSize = sizeof info;
  info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  info.hwnd = dialog;
  info.uId = reinterpret_cast<UINT_PTR>(tool);
  info.lpszText = const_cast<wchar_t*>(text);
  SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

void set_icons(HWND dialog) {
  const UINT dpi = GetDpiForWindow(dialog);
  for (HICON* icon : {&state.big_icon, &state.small_icon})
    if (*icon) DestroyIcon(*icon);
  const int big = GetSystemMetricsForDpi(SM_CXICON, dpi), small = GetSystemMetricsForDpi(SM_CXSMICON, dpi);
  state.big_icon = static_cast<HICON>(LoadImageW(state.instance, MAKEINTRESOURCEW(ZZH_ICON), IMAGE_ICON, big, big, 0));
  state.small_icon =
      static_cast<HICON>(LoadImageW(state.instance, MAKEINTRESOURCEW(ZZH_ICON), IMAGE_ICON, small, small, 0));
  SendMessageW(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(state.big_icon));
  SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(state.small_icon));
}

void set_copy_icon(HWND dialog) {
  if (state.copy_icon) DestroyIcon(state.copy_icon);
  state.copy_icon = stock_copy_icon(dialog);
  SendDlgItemMessageW(dialog, ZZH_COPY_BUTTON, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(state.copy_icon));
  // The number stays clear of the button over the field's right end.
  RECT button{};
  GetWindowRect(GetDlgItem(dialog, ZZH_COPY_BUTTON), &button);
  SendDlgItemMessageW(dialog, ZZH_NUMBER_FIELD, EM_SETMARGINS, EC_RIGHTMARGIN,
                      MAKELPARAM(0, button.right - button.left));
}

void set_up(HWND dialog) {
  SetWindowTextW(dialog, to_wide(zzh::texts::window_title).c_str());
  set_icons(dialog);
  SendDlgItemMessageW(dialog, ZZH_NAME_FIELD, EM_SETLIMITTEXT, zzh::name_entry_limit, 0);
  SetDlgItemTextW(dialog, ZZH_PROCESS_TEXT, to_wide(zzh::texts::first_notice).c_str());
  for (int field : {ZZH_NAME_FIELD, ZZH_NUMBER_FIELD})
    SetWindowSubclass(GetDlgItem(dialog, field), field_procedure, 0, 0);
  for (int text : {ZZH_PROCESS_TEXT, ZZH_INTRODUCTION}) SetWindowSubclass(GetDlgItem(dialog, text), text_procedure, 0, 0);
  set_copy_icon(dialog);
  add_tooltip(dialog, GetDlgItem(dialog, ZZH_COPY_BUTTON), L"拷贝著者号");
  state.number_brush = CreateSolidBrush(RGB(192, 192, 192));
  fit_outer_size(dialog, 2958, 1820);
}

void compute(HWND dialog) {
  if (!state.session) return;
  const zzh::question_chooser chooser = [dialog](const zzh::reading_question& question) {
    return choose_reading(state.instance, dialog, question);
  };
  // The name goes to the engine exactly as typed: trimming and the empty name are its business.
  const zzh::number_result result = state.session->number(to_u16(window_text(GetDlgItem(dialog, ZZH_NAME_FIELD))), chooser);
  SetDlgItemTextW(dialog, ZZH_NUMBER_FIELD, to_wide(result.number).c_str());
  SetDlgItemTextW(dialog, ZZH_PROCESS_TEXT, to_wide(zzh::display_process_text(result.process)).c_str());
  // Ready for the next name: typing replaces the previous one.
  SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, ZZH_NAME_FIELD)), TRUE);
}

void copy_number(HWND dialog) {
  const std::wstring number = window_text(GetDlgItem(dialog, ZZH_NUMBER_FIELD));
  if (!OpenClipboard(dialog)) return;
  EmptyClipboard();
  const std::size_t bytes = (number.size() + 1) * sizeof(wchar_t);
  if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    std::memcpy(GlobalLock(memory), number.c_str(), bytes);
    GlobalUnlock(memory);
    if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
  }
  CloseClipboard();
}

void open_guide(HWND dialog, const std::wstring& link) {
  // The guide ships with the data files and is found the same way; the program has no web site.
  const auto folders = search_folders();
  const auto guide = zzh::find_data_file(folders, std::filesystem::path(link));
  if (!guide.empty() &&
      reinterpret_cast<INT_PTR>(ShellExecuteW(dialog, L"open", guide.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) > 32)
    return;
  // Without a browser (or without the file) the user still learns where the guide is.
  std::u16string text;
  if (!guide.empty()) {
    text = zzh::texts::guide_not_opened(zzh::u16_of_path(guide));
  } else {
    std::vector<std::u16string> shown;
    for (const auto& folder : folders) shown.push_back(zzh::u16_of_path(folder));
    text = zzh::texts::guide_not_found(zzh::u16_of_path(std::filesystem::path(link)), shown);
  }
  MessageBoxW(dialog, to_wide(text).c_str(), to_wide(zzh::texts::warning_title).c_str(), MB_OK | MB_ICONWARNING);
}

INT_PTR CALLBACK window_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      set_up(dialog);
      return FALSE;  // the focus is set once the start-up has run
    case WM_CTLCOLOREDIT:
      if (reinterpret_cast<HWND>(lparam) == GetDlgItem(dialog, ZZH_NUMBER_FIELD)) {
        SetBkColor(reinterpret_cast<HDC>(wparam), RGB(192, 192, 192));
        return reinterpret_cast<INT_PTR>(state.number_brush);
      }
      return FALSE;
    case WM_CTLCOLORSTATIC: {
      // The two read-only texts on the window's own background colour would read as disabled.
      const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lparam));
      if (id == ZZH_PROCESS_TEXT || id == ZZH_INTRODUCTION) {
        SetBkColor(reinterpret_cast<HDC>(wparam), GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_WINDOW));
      }
      return FALSE;
    }
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case ZZH_NUMBER_BUTTON:  // click, Enter (the default button), Alt+S
          if (HIWORD(wparam) == BN_CLICKED) compute(dialog);
          return TRUE;
        case ZZH_COPY_BUTTON:
          if (HIWORD(wparam) == BN_CLICKED) copy_number(dialog);
          return TRUE;
        case IDCANCEL:  // Esc closes nothing; the close box and Alt+F4 come as WM_CLOSE
          return TRUE;
      }
      return FALSE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      if (header->idFrom == ZZH_GUIDE_LINK && (header->code == NM_CLICK || header->code == NM_RETURN)) {
        open_guide(dialog, reinterpret_cast<const NMLINK*>(lparam)->item.szUrl);
        return TRUE;
      }
      return FALSE;
    }
    case WM_DPICHANGED:
      // Windows scales the dialog and its font; the images are chosen again for the new DPI.
      set_icons(dialog);
      set_copy_icon(dialog);
      return FALSE;
    case WM_CLOSE:
      DestroyWindow(dialog);
      return TRUE;
    case WM_DESTROY:
      state.session.reset();
      PostQuitMessage(0);
      return TRUE;
  }
  return FALSE;
}

}  // namespace

HWND create_main_window(HINSTANCE instance) {
  state.instance = instance;
  return CreateDialogParamW(instance, MAKEINTRESOURCEW(ZZH_MAIN_DIALOG), nullptr, window_procedure, 0);
}

bool start_main_window(HWND dialog) {
  zzh::load_result loaded = zzh::load_tables(zzh::data_files::found_in(search_folders()), show_startup_box);
  if (loaded.container_missing) return false;
  state.session = std::make_unique<zzh::session>(std::move(loaded.tables));
  // A library's own table (or a damaged one) is named before the first request.
  const std::u16string table = zzh::table_in_use_text(state.session->tables().source());
  if (!table.empty())
    SetDlgItemTextW(dialog, ZZH_PROCESS_TEXT, to_wide(table + u"\r\n" + std::u16string(zzh::texts::first_notice)).c_str());
  SetDlgItemTextW(dialog, ZZH_INTRODUCTION, to_wide(zzh::texts::introduction).c_str());
  ShowWindow(dialog, SW_SHOW);
  SetForegroundWindow(dialog);
  SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, ZZH_NAME_FIELD)), TRUE);
  return true;
}

void release_main_window() { DeleteObject(state.number_brush); }
