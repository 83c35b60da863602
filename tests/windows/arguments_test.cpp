// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh.exe started with a command line that holds a lone surrogate, which Windows allows and which no
// UTF-8 can carry: a name with one is read with U+FFFD and said to be not valid (exit status 1), as
// bad bytes in an argument are on Linux; a folder with one is looked for and not found. Before, the
// conversion of the arguments threw and the program aborted.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

struct run_result {
  DWORD status = 0;
  std::string out;
  std::string err;
};

std::string read_all(HANDLE pipe) {
  std::string bytes;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(pipe);
  return bytes;
}

// Runs the zzh.exe beside this test (the build's bin folder, with the shipped tables) with args,
// standard input empty.
run_result run_zzh(const std::wstring& args) {
  wchar_t own[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, own, MAX_PATH);
  std::wstring zzh(own, length);
  zzh = zzh.substr(0, zzh.find_last_of(L"\\/") + 1) + L"zzh.exe";

  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE out_read = nullptr, out_write = nullptr, err_read = nullptr, err_write = nullptr;
  EXPECT_TRUE(CreatePipe(&out_read, &out_write, &inherit, 0) &&
              CreatePipe(&err_read, &err_write, &inherit, 0));
  SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
  HANDLE empty_in = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = empty_in;
  startup.hStdOutput = out_write;
  startup.hStdError = err_write;
  std::wstring command = L"\"" + zzh + L"\" " + args;
  PROCESS_INFORMATION process{};
  run_result result;
  const bool started = CreateProcessW(zzh.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &process);
  EXPECT_TRUE(started) << GetLastError();
  CloseHandle(out_write);
  CloseHandle(err_write);
  CloseHandle(empty_in);
  // The outputs are a few lines, well inside a pipe's buffer: one read after the other never waits
  // on a program that waits on the other pipe.
  result.out = read_all(out_read);
  result.err = read_all(err_read);
  if (started) {
    WaitForSingleObject(process.hProcess, 60000);
    GetExitCodeProcess(process.hProcess, &result.status);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  return result;
}

TEST(arguments, a_lone_surrogate_is_read_as_a_replacement_character_and_said_to_be_not_valid) {
  const struct {
    std::wstring name;
    std::string shown;
  } cases[] = {
      {std::wstring{wchar_t(0xD842)} + L"张三", "\xEF\xBF\xBD张三"},
      {L"张" + std::wstring{wchar_t(0xDFB7)}, "张\xEF\xBF\xBD"},
      {std::wstring{wchar_t(0xDFB7), wchar_t(0xD842)}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    const run_result result = run_zzh(c.name);
    EXPECT_EQ(result.status, 1u) << c.shown;
    EXPECT_EQ(result.out.rfind(c.shown + "\t", 0), 0u) << result.out;
    EXPECT_EQ(result.err.rfind("zzh: name 1: not valid UTF-8; its bad bytes were read as U+FFFD\n", 0), 0u)
        << result.err;
  }
  const run_result numbered = run_zzh(L"张三 " + std::wstring{wchar_t(0xD842)} + L"张三");
  EXPECT_EQ(numbered.out.substr(0, numbered.out.find('\n')), "张三\tZ222") << numbered.out;
}

TEST(arguments, a_folder_with_a_lone_surrogate_is_looked_for_and_not_found) {
  const run_result result = run_zzh(L"--data " + std::wstring{wchar_t(0xD842)} + L" 张三");
  EXPECT_EQ(result.status, 1u) << result.err;
  EXPECT_EQ(result.err.rfind("zzh: 没有找到wincon.dll", 0), 0u) << result.err;
  EXPECT_EQ(result.out, "");
}

}  // namespace
