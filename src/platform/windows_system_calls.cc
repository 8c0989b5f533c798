#include "platform/windows_system_calls.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/windows_errors.h"
#include "platform/windows_text.h"

namespace zorvik {

namespace {

SystemCalls::Result success(std::int64_t value) { return {value, 0}; }
SystemCalls::Result failure(int error) { return {0, error}; }
int lastError() { return errnoForWindowsError(GetLastError()); }

// Positioned transfers go in pieces that a DWORD can count.
constexpr std::size_t kLargestTransfer = 1u << 30;

OVERLAPPED at(std::int64_t offset) {
  OVERLAPPED position{};
  auto value = static_cast<std::uint64_t>(offset);
  position.Offset = static_cast<DWORD>(value & 0xffffffffu);
  position.OffsetHigh = static_cast<DWORD>(value >> 32);
  return position;
}

// The system counts ticks of 100 ns since 1601; the seam, nanoseconds since
// 1970 as on POSIX (ticks since 1601 times 100 pass 2^63 today).
constexpr std::int64_t kTicksFrom1601To1970 = 116444736000000000;
constexpr std::int64_t kLatestTick = INT64_MAX / 100 + kTicksFrom1601To1970;

std::int64_t nanosecondsOf(const FILETIME& time) {
  std::uint64_t ticks = (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  // Beyond the year 2262 the count cannot be told in nanoseconds: the latest that can.
  if (ticks > static_cast<std::uint64_t>(kLatestTick)) ticks = static_cast<std::uint64_t>(kLatestTick);
  return (static_cast<std::int64_t>(ticks) - kTicksFrom1601To1970) * 100;
}

// False for a time before 1601, which the system cannot hold.
bool fileTimeOf(std::int64_t nanoseconds, FILETIME& time) {
  std::int64_t since1970 = nanoseconds / 100 - (nanoseconds % 100 < 0 ? 1 : 0);
  if (since1970 < -kTicksFrom1601To1970) return false;
  auto ticks = static_cast<std::uint64_t>(since1970 + kTicksFrom1601To1970);
  time = FILETIME{static_cast<DWORD>(ticks & 0xffffffffu), static_cast<DWORD>(ticks >> 32)};
  return true;
}

bool isDirectory(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Whether directory, without its final separator, names a file instead.
bool isFile(std::wstring directory) {
  while (!directory.empty() && (directory.back() == L'\\' || directory.back() == L'/')) directory.pop_back();
  DWORD attributes = GetFileAttributesW(directory.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The system refuses a directory opened as a file with plain access denied;
// the run must say that a directory stands where its file should be.
int openError(const std::wstring& path) {
  DWORD code = GetLastError();
  if (code == ERROR_ACCESS_DENIED && isDirectory(path)) return EISDIR;
  return errnoForWindowsError(code);
}

// A path of the run's bytes as the system's wide text; EILSEQ when the bytes
// are no text of the code page, which makes the name malformed.
int widePath(const std::string& path, std::wstring& wide) { return wideFromAnsi(path, wide) ? 0 : EILSEQ; }

// directory + name, for a directory that is "" (the current one), ends in
// its separator, or is given without one (such as "C:\GAMES\ONE\.").
std::wstring inDirectory(std::wstring directory, std::wstring_view name) {
  if (!directory.empty() && directory.back() != L'\\' && directory.back() != L'/' && directory.back() != L':') {
    directory += L'\\';
  }
  return directory.append(name);
}

}  // namespace

WindowsSystemCalls::~WindowsSystemCalls() {
  for (const Slot& slot : slots_) {
    if (slot.handle != nullptr) CloseHandle(slot.handle);
  }
}

int WindowsSystemCalls::adopt(void* handle, OpenAccess access) {
  auto free = std::find_if(slots_.begin(), slots_.end(), [](const Slot& slot) { return slot.handle == nullptr; });
  if (free == slots_.end()) free = slots_.insert(slots_.end(), Slot{});
  *free = {handle, access};
  return static_cast<int>(free - slots_.begin());
}

WindowsSystemCalls::Slot* WindowsSystemCalls::slotOf(int fd) {
  if (fd < 0 || static_cast<std::size_t>(fd) >= slots_.size()) return nullptr;
  Slot& slot = slots_[static_cast<std::size_t>(fd)];
  return slot.handle == nullptr ? nullptr : &slot;
}

SystemCalls::Result WindowsSystemCalls::open(const std::string& path, OpenAccess access, bool create) {
  std::wstring wide;
  if (int error = widePath(path, wide)) return failure(error);
  DWORD rights = access == OpenAccess::readWrite  ? GENERIC_READ | GENERIC_WRITE
                 : access == OpenAccess::writeOnly ? GENERIC_WRITE
                                                   : GENERIC_READ;
  // Others may read, write, rename and delete alongside, as on POSIX: the
  // game's lock, not the sharing mode, keeps a second run out.
  HANDLE handle = CreateFileW(wide.c_str(), rights, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return failure(openError(wide));
  return success(adopt(handle, access));
}

// A directory never opens without backup semantics; a device or a pipe (CON,
// NUL, COM1 ...) does, and is refused by the caller.
SystemCalls::Status WindowsSystemCalls::status(int fd) {
  Slot* slot = slotOf(fd);
  if (slot == nullptr) return {EntryKind::other, 0, EBADF};
  // The times first: under Wine, asking for the type moves the access time.
  FILETIME read{};
  FILETIME written{};
  bool timed = GetFileTime(slot->handle, nullptr, &read, &written) != 0;
  int timeError = timed ? 0 : lastError();
  if (GetFileType(slot->handle) != FILE_TYPE_DISK) return {EntryKind::other, 0, 0};
  if (!timed) return {EntryKind::other, 0, timeError};
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(slot->handle, &size)) return {EntryKind::other, 0, lastError()};
  return {EntryKind::file, size.QuadPart, 0, nanosecondsOf(written), nanosecondsOf(read)};
}

// A transfer against the direction the descriptor was opened for fails with
// EBADF, as on POSIX, before the system is asked.
SystemCalls::Result WindowsSystemCalls::readAt(int fd, std::uint8_t* buffer, std::size_t count,
                                               std::int64_t offset) {
  Slot* slot = slotOf(fd);
  if (slot == nullptr || slot->access == OpenAccess::writeOnly) return failure(EBADF);
  std::size_t done = 0;
  while (done < count) {
    OVERLAPPED position = at(offset + static_cast<std::int64_t>(done));
    auto piece = static_cast<DWORD>(std::min(count - done, kLargestTransfer));
    DWORD got = 0;
    if (!ReadFile(slot->handle, buffer + done, piece, &got, &position)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return failure(lastError());
    }
    if (got == 0) break;  // end of file
    done += got;
  }
  return success(static_cast<std::int64_t>(done));
}

SystemCalls::Result WindowsSystemCalls::writeAt(int fd, const std::uint8_t* buffer, std::size_t count,
                                                std::int64_t offset) {
  Slot* slot = slotOf(fd);
  if (slot == nullptr || slot->access == OpenAccess::readOnly) return failure(EBADF);
  std::size_t done = 0;
  while (done < count) {
    OVERLAPPED position = at(offset + static_cast<std::int64_t>(done));
    auto piece = static_cast<DWORD>(std::min(count - done, kLargestTransfer));
    DWORD put = 0;
    if (!WriteFile(slot->handle, buffer + done, piece, &put, &position)) return failure(lastError());
    if (put == 0) return failure(ENOSPC);
    done += put;
  }
  return success(static_cast<std::int64_t>(done));
}

SystemCalls::Result WindowsSystemCalls::truncate(int fd, std::int64_t size) {
  Slot* slot = slotOf(fd);
  if (slot == nullptr || slot->access == OpenAccess::readOnly) return failure(EBADF);
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = size;
  if (!SetFileInformationByHandle(slot->handle, FileEndOfFileInfo, &end, sizeof end)) return failure(lastError());
  return success(0);
}

SystemCalls::Result WindowsSystemCalls::sync(int fd) {
  Slot* slot = slotOf(fd);
  if (slot == nullptr) return failure(EBADF);
  // The system refuses to flush a handle without write access; nothing was
  // written through it, so there is nothing to wait for.
  if (slot->access == OpenAccess::readOnly) return success(0);
  if (!FlushFileBuffers(slot->handle)) return failure(lastError());
  return success(0);
}

SystemCalls::Result WindowsSystemCalls::close(int fd) {
  Slot* slot = slotOf(fd);
  if (slot == nullptr) return failure(EBADF);
  HANDLE handle = std::exchange(slot->handle, nullptr);
  if (!CloseHandle(handle)) return failure(lastError());
  return success(0);
}

SystemCalls::Result WindowsSystemCalls::remove(const std::string& path) {
  std::wstring wide;
  if (int error = widePath(path, wide)) return failure(error);
  if (!DeleteFileW(wide.c_str())) return failure(openError(wide));
  return success(0);
}

SystemCalls::Result WindowsSystemCalls::rename(const std::string& from, const std::string& to) {
  std::wstring wideFrom;
  std::wstring wideTo;
  if (int error = widePath(from, wideFrom)) return failure(error);
  if (int error = widePath(to, wideTo)) return failure(error);
  if (!MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return failure(lastError());
  }
  return success(0);
}

SystemCalls::Result WindowsSystemCalls::listDirectory(const std::string& directory,
                                                      std::vector<std::string>& names) {
  names.clear();
  std::wstring wide;
  if (int error = widePath(directory, wide)) return failure(error);
  WIN32_FIND_DATAW entry{};
  HANDLE search = FindFirstFileExW(inDirectory(wide, L"*").c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                                   nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    // A root directory holds no "." and "..": nothing found means empty.
    if (code == ERROR_FILE_NOT_FOUND) return success(0);
    // A file where the directory should be: Windows calls the directory
    // name invalid, Wine the whole name.
    if ((code == ERROR_DIRECTORY || code == ERROR_INVALID_NAME) && isFile(wide)) return failure(ENOTDIR);
    return failure(errnoForWindowsError(code));
  }
  int error = 0;
  do {
    std::string name = ansiFromWide(entry.cFileName);
    if (name != "." && name != "..") names.push_back(std::move(name));
  } while (FindNextFileW(search, &entry));
  if (GetLastError() != ERROR_NO_MORE_FILES) error = lastError();
  FindClose(search);
  if (error != 0) return failure(error);
  return success(static_cast<std::int64_t>(names.size()));
}

SystemCalls::Result WindowsSystemCalls::syncDirectory(const std::string&) {
  // Windows gives an ordinary process no way to flush a directory (only a
  // handle to the whole volume, which needs administrator rights, can be
  // flushed). The file system journals its entries itself, and renames are
  // made with MOVEFILE_WRITE_THROUGH.
  return success(0);
}

SystemCalls::Result WindowsSystemCalls::lockDirectory(const std::string& directory) {
  // The lock is a file of the directory that this process alone holds open:
  // a second open, from any process, is refused for sharing. The system
  // deletes the file as its handle closes, at unlock or at the end of the
  // process, however it ends. Nothing else is kept from sharing, so the run
  // still renames and deletes its own files.
  std::wstring wide;
  if (int error = widePath(directory, wide)) return failure(error);
  HANDLE handle = CreateFileW(inDirectory(wide, L"ZORVIK.LCK").c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    return failure(code == ERROR_SHARING_VIOLATION ? EAGAIN : errnoForWindowsError(code));
  }
  return success(adopt(handle, OpenAccess::readWrite));
}

SystemCalls::Result WindowsSystemCalls::unlock(int handle) { return close(handle); }

SystemCalls::Result WindowsSystemCalls::modificationTime(const std::string& path) {
  std::wstring wide;
  if (int error = widePath(path, wide)) return failure(error);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) return failure(lastError());
  return success(nanosecondsOf(data.ftLastWriteTime));
}

SystemCalls::Result WindowsSystemCalls::setTimes(int fd, FileTimes times) {
  Slot* slot = slotOf(fd);
  if (slot == nullptr) return failure(EBADF);
  FILETIME read{};
  FILETIME written{};
  if (!fileTimeOf(times.accessed, read) || !fileTimeOf(times.modified, written)) return failure(EINVAL);
  // Both given: a null pointer would leave that time as it is.
  if (!SetFileTime(slot->handle, nullptr, &read, &written)) return failure(lastError());
  return success(0);
}

SystemCalls::Result WindowsSystemCalls::sameDirectory(const std::string& one, const std::string& other) {
  BY_HANDLE_FILE_INFORMATION found[2]{};
  const std::string* paths[2] = {&one, &other};
  for (int k = 0; k < 2; ++k) {
    std::wstring wide;
    if (int error = widePath(paths[k]->empty() ? std::string(".") : *paths[k], wide)) return failure(error);
    // A directory opens only with backup semantics; nothing is read.
    HANDLE handle = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return failure(lastError());
    BOOL got = GetFileInformationByHandle(handle, &found[k]);
    int error = got ? 0 : lastError();
    CloseHandle(handle);
    if (error != 0) return failure(error);
  }
  bool same = found[0].dwVolumeSerialNumber == found[1].dwVolumeSerialNumber &&
              found[0].nFileIndexHigh == found[1].nFileIndexHigh && found[0].nFileIndexLow == found[1].nFileIndexLow;
  return success(same ? 1 : 0);
}

SystemCalls::Result WindowsSystemCalls::isSymbolicLink(const std::string& path) {
  std::wstring wide;
  if (int error = widePath(path, wide)) return failure(error);
  DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return failure(lastError());
  return success((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? 1 : 0);
}

SystemCalls::Result WindowsSystemCalls::currentDirectory(std::string& path) {
  DWORD size = GetCurrentDirectoryW(0, nullptr);
  std::wstring wide(size, L'\0');
  DWORD length = size == 0 ? 0 : GetCurrentDirectoryW(size, wide.data());
  if (length == 0 || length >= size) return failure(lastError());
  wide.resize(length);
  path = ansiFromWide(wide);
  if (path.empty() || path.back() != '\\') path += '\\';
  return success(0);
}

std::string WindowsSystemCalls::describe(int error) {
  if (error < kUntranslatedWindowsError) return std::strerror(error);
  char* text = nullptr;
  DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                    FORMAT_MESSAGE_IGNORE_INSERTS,
                                nullptr, static_cast<DWORD>(error - kUntranslatedWindowsError), 0,
                                reinterpret_cast<char*>(&text), 0, nullptr);
  std::string words = length == 0 ? "Windows error " + std::to_string(error - kUntranslatedWindowsError)
                                  : std::string(text, length);
  if (text != nullptr) LocalFree(text);
  while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == ' ')) words.pop_back();
  return words;
}

}  // namespace zorvik
