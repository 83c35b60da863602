// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Whole-file writes on Windows: the new file is made under a name beside its target, then moved
// over it (MoveFileExW), since Windows has no unnamed files.

#include "data/file_io.h"

#include <windows.h>

#include <algorithm>
#include <sstream>

#include "data/file_io_platform.h"
#include "util/sha256.h"
#include "util/text_utils.h"

namespace zzh {

namespace {

file_write failed(file_write::failure step, std::error_code error) { return {step, error}; }

std::error_code last_error() { return {static_cast<int>(GetLastError()), std::system_category()}; }

using handle = HANDLE;
const handle no_handle = INVALID_HANDLE_VALUE;

bool write_all(handle file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), piece, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// Whether file takes the bytes itself rather than being replaced by a new file: a device (NUL, CON,
// COM1, which are names in every folder and with any extension) or a pipe. Asked of the file once
// opened, since only the system knows its device names.
bool is_written_through(const std::filesystem::path& file) {
  const handle probe = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == no_handle) return false;
  const DWORD type = GetFileType(probe);
  CloseHandle(probe);
  return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE;
}

// A new, empty file beside target under a name no other file has (".NAME.XXXXXX"); it gets the
// folder's permissions, as every new file on Windows does. Its handle, or no_handle with the
// system's error set.
handle create_beside(const std::filesystem::path& target, std::filesystem::path& name) {
  const auto folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = folder / path_from_utf8(random_leaf(target));
    const handle file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == no_handle && GetLastError() == ERROR_FILE_EXISTS) continue;
    return file;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return no_handle;
}

file_write write_in_place(const std::filesystem::path& file, std::string_view bytes) {
  const handle out = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == no_handle) return failed(file_write::failure::create, last_error());
  const bool ok = write_all(out, bytes);
  const std::error_code error = last_error();
  if (!CloseHandle(out) || !ok) return failed(file_write::failure::write, ok ? last_error() : error);
  return {};
}

// Flushes the new file, gives it its name (replacing the old file in one step) and keeps nothing
// of it on failure.
file_write put_in_place(handle file, bool written, std::error_code error, const std::filesystem::path& name,
                        const std::filesystem::path& target) {
  if (written && !FlushFileBuffers(file)) {
    written = false;
    error = last_error();
  }
  if (!CloseHandle(file) && written) {
    written = false;
    error = last_error();
  }
  if (written && !MoveFileExW(name.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    written = false;
    error = last_error();
  }
  if (written) return {};
  DeleteFileW(name.c_str());
  return failed(file_write::failure::write, error);
}

}  // namespace

file_write write_file_bytes(const std::filesystem::path& file, std::string_view bytes) {
  // A link in the target's place is replaced by the new file, never written through.
  const auto& target = file;
  if (is_written_through(target)) return write_in_place(target, bytes);
  std::filesystem::path name;
  const handle out = create_beside(target, name);
  if (out == no_handle) return failed(file_write::failure::create, last_error());
  const bool written = write_all(out, bytes);
  return put_in_place(out, written, last_error(), name, target);
}

file_write write_file_with(const std::filesystem::path& file,
                           const std::function<bool(const std::filesystem::path&)>& write) {
  const auto& target = file;
  if (is_written_through(target))
    return write(target) ? file_write{} : failed(file_write::failure::write, {});
  std::filesystem::path name;
  handle out = create_beside(target, name);
  if (out == no_handle) return failed(file_write::failure::create, last_error());
  CloseHandle(out);
  if (!write(name)) {
    DeleteFileW(name.c_str());
    return failed(file_write::failure::write, {});
  }
  // Opened again only to flush what the writer wrote before the name is given.
  out = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == no_handle) {
    const std::error_code error = last_error();
    DeleteFileW(name.c_str());
    return failed(file_write::failure::write, error);
  }
  return put_in_place(out, true, {}, name, target);
}

// Windows has no unnamed files: the stream is gathered and written whole.
file_write write_file_stream(const std::filesystem::path& file, const std::function<bool(std::ostream&)>& write) {
  std::ostringstream out;
  if (!write(out)) return failed(file_write::failure::write, {});
  return write_file_bytes(file, out.str());
}

// A folder cannot be locked on Windows, so the lock is a mutex of the user's session named after
// the folder (case folded, as Windows compares names); nothing is put into the folder. A process
// that ends holding it leaves it abandoned, which the next one takes.
folder_lock::folder_lock(const std::filesystem::path& folder) {
  std::error_code ec;
  const auto absolute = std::filesystem::absolute(folder, ec).lexically_normal();
  if (ec || !std::filesystem::is_directory(absolute, ec)) {
    m_error = ec ? ec : std::make_error_code(std::errc::no_such_file_or_directory);
    return;
  }
  const std::string digest = sha256_hex(u16_to_utf8(to_lower(u16_of_path(absolute)))).substr(0, 32);
  const std::wstring name = L"Local\\zzh-folder-" + std::wstring(digest.begin(), digest.end());
  const handle mutex = CreateMutexW(nullptr, FALSE, name.c_str());
  if (mutex == nullptr) {
    m_error = last_error();
    return;
  }
  const DWORD waited = WaitForSingleObject(mutex, INFINITE);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    m_error = last_error();
    CloseHandle(mutex);
    return;
  }
  m_handle = mutex;
  m_held = true;
}

folder_lock::~folder_lock() {
  if (!m_held) return;
  ReleaseMutex(m_handle);
  CloseHandle(m_handle);
}

}  // namespace zzh
