// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The UI test of zzh-gui.exe: a Windows program that starts the window, finds it by its title and
// its controls by their identifiers, and drives it as a user would, from another process: a name
// put into the name field (WM_SETTEXT) and Enter or the button, the number and the process text
// read back, the pronunciation chooser answered, the copy button pressed and the clipboard read, and
// the start-up boxes with a missing and with a damaged container. What the window must show comes
// from the core, loaded here from the same files, and the number of 张三 also from the Linux zzh.
//   gui_test.exe ZZH_GUI_EXE NUMBER_OF_张三
//   gui_test.exe --show ZZH_GUI_EXE NAME PLACE_FILE   (for a picture: starts the window, puts NAME
//       and presses the button, writes the window's place and size "x y width height" to PLACE_FILE
//       and leaves the window open; run on Wine's desktop, where the window is)
// Runs under Wine with a display (tools/dev.sh windows-test: xvfb-run); exit status 1 on a failure.

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app-win32/resource.h"
#include "app-win32/win32_text.h"
#include "data/file_io.h"
#include "engine/session.h"
#include "engine/table_loading.h"
#include "engine/texts.h"
#include "util/text_utils.h"

namespace fs = std::filesystem;

namespace {

int failures = 0;

std::string utf8(std::wstring_view text) { return zzh::utf8_of_path(fs::path(text)); }

void check(bool ok, const std::string& what, const std::string& detail = {}) {
  std::printf("%s %s%s%s\n", ok ? "ok" : "FAIL", what.c_str(), detail.empty() ? "" : ": ", detail.c_str());
  std::fflush(stdout);
  if (!ok) ++failures;
}

void check_equal(const std::wstring& got, const std::wstring& want, const std::string& what) {
  check(got == want, what, got == want ? std::string() : "got \"" + utf8(got) + "\", want \"" + utf8(want) + "\"");
}

// Waits up to thirty seconds (a first start of Wine on a busy machine is slow) for what to give a value.
template <typename T>
std::optional<T> wait_for(const std::function<std::optional<T>()>& what) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < end) {
    if (auto value = what()) return value;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::nullopt;
}

struct started {
  PROCESS_INFORMATION process{};
  ~started() {
    if (process.hProcess) {
      TerminateProcess(process.hProcess, 99);
      CloseHandle(process.hProcess);
      CloseHandle(process.hThread);
    }
  }
};

// Starts the program with APPDATA and PROGRAMDATA in data_home, so that only its own folder and
// data_home can hold data files.
void start(const fs::path& program, const fs::path& data_home, started& run) {
  std::wstring environment;
  for (const wchar_t* entry = GetEnvironmentStringsW(); *entry; entry += wcslen(entry) + 1) {
    const std::wstring_view line(entry);
    if (line.starts_with(L"APPDATA=") || line.starts_with(L"PROGRAMDATA=")) continue;
    environment.append(line).push_back(L'\0');
  }
  environment += L"APPDATA=" + data_home.wstring() + L'\0' + L"PROGRAMDATA=" + data_home.wstring() + L'\0' + L'\0';
  std::wstring command = L"\"" + program.wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // Started from another folder than its own: the program finds its data by its own folder.
  const fs::path here = fs::temp_directory_path();
  const bool ok = CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                                 environment.data(), here.c_str(), &startup, &run.process);
  check(ok, "starts " + utf8(program.wstring()));
}

// The process's visible top-level dialog with that title (a message box is one too).
HWND dialog_of(DWORD process, const std::wstring& title) {
  struct search {
    DWORD process;
    const std::wstring* title;
    HWND found = nullptr;
  } s{process, &title};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto& wanted = *reinterpret_cast<search*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        wchar_t name[16] = {};
        GetClassNameW(window, name, 16);
        if (owner != wanted.process || !IsWindowVisible(window) || std::wstring(name) != L"#32770" ||
            window_text(window) != *wanted.title)
          return TRUE;
        wanted.found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.found;
}

HWND wait_for_dialog(DWORD process, const std::wstring& title) {
  return wait_for<HWND>([&]() -> std::optional<HWND> {
           if (HWND found = dialog_of(process, title)) return found;
           return std::nullopt;
         }).value_or(nullptr);
}

// A control's text by WM_GETTEXT, which Windows carries across processes (GetWindowText reads only
// the caption that another process's control was created with). The text may change between the
// length and the text: a text that fills the buffer is read again into a larger one.
std::wstring text_of(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  std::size_t size = static_cast<std::size_t>(SendMessageW(control, WM_GETTEXTLENGTH, 0, 0)) + 2;
  for (;; size *= 2) {
    std::wstring text(size, L'\0');
    const auto length = static_cast<std::size_t>(SendMessageW(control, WM_GETTEXT, size, reinterpret_cast<LPARAM>(text.data())));
    if (length + 1 >= size) continue;
    text.resize(length);
    return text;
  }
}

// The text of a control once it differs from before.
std::wstring wait_for_change(HWND dialog, int id, const std::wstring& before) {
  return wait_for<std::wstring>([&]() -> std::optional<std::wstring> {
           std::wstring now = text_of(dialog, id);
           if (now != before) return now;
           return std::nullopt;
         }).value_or(before);
}

std::wstring clipboard_text() {
  std::wstring text;
  if (!OpenClipboard(nullptr)) return L"(clipboard not opened)";
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    text = static_cast<const wchar_t*>(GlobalLock(data));
    GlobalUnlock(data);
  }
  CloseClipboard();
  return text;
}

// A name through the field and the button, or Enter pressed in the control enter_in, with the
// number and the process text read back and compared with the core's.
constexpr int by_button = 0;
void request(HWND window, zzh::session& core, const std::u16string& name, int enter_in) {
  const std::wstring before = text_of(window, ZZH_PROCESS_TEXT);
  SendDlgItemMessageW(window, ZZH_NAME_FIELD, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(to_wide(name).c_str()));
  if (enter_in == by_button) {
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(ZZH_NUMBER_BUTTON, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(window, ZZH_NUMBER_BUTTON)));
  } else {
    HWND field = GetDlgItem(window, enter_in);
    PostMessageW(field, WM_KEYDOWN, VK_RETURN, 1);
    PostMessageW(field, WM_KEYUP, VK_RETURN, 1 | (1u << 30) | (1u << 31));
  }
  const std::wstring shown = wait_for_change(window, ZZH_PROCESS_TEXT, before);
  const zzh::number_result want = core.number(name, [](const zzh::reading_question& q) { return q.readings.back(); });
  const std::string what = utf8(to_wide(name)) + (enter_in == by_button       ? " and the button"
                                                  : enter_in == ZZH_NAME_FIELD ? " and Enter in the name field"
                                                                               : " and Enter in the process text");
  check_equal(text_of(window, ZZH_NUMBER_FIELD), to_wide(want.number), what + ": the number");
  check_equal(shown, to_wide(zzh::display_process_text(want.process)), what + ": the process text");
}

zzh::load_result core_tables(const fs::path& folder, std::vector<zzh::startup_message>* messages = nullptr) {
  return zzh::load_tables(zzh::data_files::in(folder), [&](const zzh::startup_message& m) {
    if (messages) messages->push_back(m);
  });
}

void test_main_window(const fs::path& program, const std::wstring& number_of_zhang_san) {
  const fs::path folder = program.parent_path();
  zzh::session core(core_tables(folder).tables);
  started run;
  start(program, fs::temp_directory_path() / "zzh-gui-test-empty", run);
  HWND window = wait_for_dialog(run.process.dwProcessId, to_wide(zzh::texts::window_title));
  check(window != nullptr, "the main window is found by its title");
  if (!window) return;

  // The controls, their texts with their mnemonics, and the tab order of the Qt window.
  check_equal(text_of(window, ZZH_NAME_LABEL), L"请输入著者姓名(&N)：", "the name label");
  check_equal(text_of(window, ZZH_NUMBER_BUTTON), L"获取著者号(&S)", "the button");
  check_equal(text_of(window, ZZH_NUMBER_LABEL), L"著者号码(&Z)：", "the number label");
  check_equal(text_of(window, ZZH_INTRODUCTION), to_wide(zzh::texts::introduction), "the introduction");
  check_equal(text_of(window, ZZH_PROCESS_TEXT), to_wide(zzh::texts::first_notice), "the first notice");
  const LONG style = GetWindowLongW(window, GWL_STYLE);
  check((style & WS_MINIMIZEBOX) && (style & WS_SYSMENU) && !(style & WS_MAXIMIZEBOX) && !(style & WS_THICKFRAME),
        "a system menu and a minimise box, no maximise box, a fixed size");
  std::vector<int> order;
  HWND at = GetDlgItem(window, ZZH_NAME_FIELD);
  for (int i = 0; i < 7 && at; ++i, at = GetNextDlgTabItem(window, at, FALSE)) order.push_back(GetDlgCtrlID(at));
  check(order == std::vector<int>{ZZH_NAME_FIELD, ZZH_NUMBER_BUTTON, ZZH_NUMBER_FIELD, ZZH_COPY_BUTTON,
                                  ZZH_PROCESS_TEXT, ZZH_INTRODUCTION, ZZH_NAME_FIELD},
        "the tab order: name, button, number, copy, process, introduction");
  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  GetGUIThreadInfo(run.process.dwThreadId, &gui);
  check(gui.hwndFocus == GetDlgItem(window, ZZH_NAME_FIELD), "the focus is in the name field");
  check(SendDlgItemMessageW(window, ZZH_NAME_FIELD, EM_GETLIMITTEXT, 0, 0) ==
            static_cast<LRESULT>(zzh::name_entry_limit),
        "the name field takes at most 100 characters");

  // 张三 with Enter gives the Linux zzh's number.
  request(window, core, u"张三", ZZH_NAME_FIELD);
  check_equal(text_of(window, ZZH_NUMBER_FIELD), number_of_zhang_san, "张三: the Linux zzh's number");
  // Enter in the process text presses the button too; then the button itself.
  request(window, core, u"巴金", ZZH_PROCESS_TEXT);
  request(window, core, u"欧阳修", by_button);

  // The copy button puts the number on the clipboard.
  SendDlgItemMessageW(window, ZZH_COPY_BUTTON, BM_CLICK, 0, 0);
  check_equal(clipboard_text(), text_of(window, ZZH_NUMBER_FIELD), "the copy button: the clipboard holds the number");

  // 翟 opens the chooser: its title alone on its title bar, the readings in the core's order with
  // the usual one selected; another one chosen.
  std::optional<zzh::reading_question> asked;
  // The reading after the usual one: a choice the window would not make by itself.
  const zzh::number_result want = core.number(u"翟明", [&](const zzh::reading_question& q) {
    asked = q;
    return q.readings[(q.usual_reading_index + 1) % q.readings.size()];
  });
  check(asked.has_value(), "the core asks about 翟");
  if (!asked) return;
  SendDlgItemMessageW(window, ZZH_NAME_FIELD, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"翟明"));
  const std::wstring before = text_of(window, ZZH_PROCESS_TEXT);
  PostMessageW(window, WM_COMMAND, MAKEWPARAM(ZZH_NUMBER_BUTTON, BN_CLICKED), 0);
  HWND chooser = wait_for_dialog(run.process.dwProcessId, to_wide(zzh::texts::chooser_title(u"翟")));
  check(chooser != nullptr, "翟明 opens the chooser titled 为多音字“翟”选择读音");
  if (!chooser) return;
  const LONG chooser_style = GetWindowLongW(chooser, GWL_STYLE);
  check((chooser_style & WS_CAPTION) == WS_CAPTION && !(chooser_style & WS_SYSMENU),
        "the chooser has a title bar alone (no system menu, no boxes)");
  check(GetWindow(chooser, GW_OWNER) == window && !IsWindowEnabled(window), "the chooser is modal over the window");
  HWND list = GetDlgItem(chooser, ZZH_READING_LIST);
  std::vector<std::wstring> items;
  const auto count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    std::wstring item(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)) + 1, L'\0');
    item.resize(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(item.data()))));
    items.push_back(item);
  }
  std::vector<std::wstring> readings;
  for (const auto& reading : asked->readings) readings.push_back(to_wide(reading));
  check(items == readings, "the chooser lists the core's readings in order");
  check(SendMessageW(list, LB_GETCURSEL, 0, 0) == static_cast<LRESULT>(asked->usual_reading_index),
        "the usual reading is selected");
  SendMessageW(list, LB_SETCURSEL, (asked->usual_reading_index + 1) % asked->readings.size(), 0);
  PostMessageW(chooser, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  const std::wstring shown = wait_for_change(window, ZZH_PROCESS_TEXT, before);
  check_equal(text_of(window, ZZH_NUMBER_FIELD), to_wide(want.number), "翟明 with another reading: the number");
  check_equal(shown, to_wide(zzh::display_process_text(want.process)), "翟明 with another reading: the process text");

  PostMessageW(window, WM_CLOSE, 0, 0);
  check(WaitForSingleObject(run.process.hProcess, 10000) == WAIT_OBJECT_0, "the window closes and the program ends");
}

// The start-up's boxes in a folder of the program's own: each box the core reports, in order, with
// its title and text, answered with OK; then the window (or, with no container, the end).
void test_startup(const fs::path& program, const fs::path& folder, const std::string& what) {
  const fs::path copy = folder / program.filename();
  fs::copy_file(program, copy, fs::copy_options::overwrite_existing);
  std::vector<zzh::startup_message> messages;
  const zzh::load_result loaded = core_tables(folder, &messages);
  check(!messages.empty(), what + ": the core reports a box");
  started run;
  start(copy, folder, run);
  for (const auto& message : messages) {
    std::u16string title = message.title;
    if (message.what == zzh::startup_message::kind::missing_container) title = u"zzh-gui.exe" + title;
    HWND box = wait_for_dialog(run.process.dwProcessId, to_wide(title));
    check(box != nullptr, what + ": the box titled \"" + utf8(to_wide(title)) + "\"");
    if (!box) return;
    check_equal(text_of(box, 0xFFFF), to_wide(message.text), what + ": its text");
    check(!dialog_of(run.process.dwProcessId, to_wide(zzh::texts::window_title)), what + ": before the window shows");
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    wait_for<bool>([&]() -> std::optional<bool> {
      if (!IsWindow(box) || !IsWindowVisible(box)) return true;
      return std::nullopt;
    });
  }
  if (loaded.container_missing) {
    DWORD status = 0;
    check(WaitForSingleObject(run.process.hProcess, 10000) == WAIT_OBJECT_0 &&
              GetExitCodeProcess(run.process.hProcess, &status) && status == 1,
          what + ": the program ends (exit status 1) after the box");
    return;
  }
  HWND window = wait_for_dialog(run.process.dwProcessId, to_wide(zzh::texts::window_title));
  check(window != nullptr, what + ": the window shows after the boxes");
  if (window) PostMessageW(window, WM_CLOSE, 0, 0);
  check(WaitForSingleObject(run.process.hProcess, 10000) == WAIT_OBJECT_0, what + ": the program ends on close");
}

// Starts the window, requests a name and writes where the window is.
int show(const fs::path& program, const std::wstring& name, const fs::path& place_file) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::wstring command = L"\"" + program.wstring() + L"\"";
  if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return 1;
  HWND window = wait_for_dialog(process.dwProcessId, to_wide(zzh::texts::window_title));
  if (!window) return 1;
  const std::wstring before = text_of(window, ZZH_PROCESS_TEXT);
  SendDlgItemMessageW(window, ZZH_NAME_FIELD, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
  PostMessageW(window, WM_COMMAND, MAKEWPARAM(ZZH_NUMBER_BUTTON, BN_CLICKED), 0);
  wait_for_change(window, ZZH_PROCESS_TEXT, before);
  RECT place{};
  GetWindowRect(window, &place);
  const std::string line = std::to_string(place.left) + " " + std::to_string(place.top) + " " +
                           std::to_string(place.right - place.left) + " " + std::to_string(place.bottom - place.top) + "\n";
  return zzh::write_file_bytes(place_file, line) ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 5 && std::wstring(argv[1]) == L"--show") return show(fs::absolute(argv[2]), argv[3], argv[4]);
  if (argc != 3) {
    std::fprintf(stderr, "usage: gui_test.exe ZZH_GUI_EXE NUMBER_OF_ZHANG_SAN\n");
    return 2;
  }
  const fs::path program = fs::absolute(argv[1]);
  fs::create_directories(fs::temp_directory_path() / "zzh-gui-test-empty");
  test_main_window(program, argv[2]);

  const fs::path missing = fs::temp_directory_path() / "zzh-gui-test-missing";
  const fs::path damaged = fs::temp_directory_path() / "zzh-gui-test-damaged";
  for (const auto& folder : {missing, damaged}) {
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  // No container at all; then a container cut short, with the dictionary beside it.
  test_startup(program, missing, "missing container");
  const std::string container = zzh::read_file_bytes(program.parent_path() / "wincon.dll").value_or("");
  zzh::write_file_bytes(damaged / "wincon.dll", std::string_view(container).substr(0, 40));
  fs::copy_file(program.parent_path() / "chinaword.txt", damaged / "chinaword.txt");
  test_startup(program, damaged, "damaged container");
  for (const auto& folder : {missing, damaged}) fs::remove_all(folder);
  std::printf("%s\n", failures == 0 ? "zzh-gui.exe passed its UI test" : "zzh-gui.exe failed its UI test");
  return failures == 0 ? 0 : 1;
}
