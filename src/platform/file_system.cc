#include "platform/file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/failure_numbers.h"
#include "platform/run_failure.h"

namespace zorvik {

namespace {

[[noreturn]] void raise(const std::string& what, int error) {
  throw RunFailure(failure::numberForErrno(error), what + ": " + std::strerror(error));
}

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// A read-only file system refuses the same way a read-only file does: the
// file can still be read, and the run fails only where it writes.
bool refusedForRights(int error) { return error == EACCES || error == EPERM || error == EROFS; }

}  // namespace

FileSystem::Entry FileSystem::locate(const std::string& directory, std::string_view name) {
  std::string exact = directory + std::string(name);
  int error = 0;
  if (system_.entryKind(exact, error) != EntryKind::absent) {
    if (error != 0) raise("cannot look up " + exact, error);
    return {exact, true};
  }
  std::vector<std::string> names;
  SystemCalls::Result listed = system_.listDirectory(directory, names);
  if (!listed.ok()) raise("cannot open " + exact, listed.error);
  std::sort(names.begin(), names.end());
  for (const std::string& candidate : names) {
    if (equalIgnoringAsciiCase(candidate, name)) return {directory + candidate, true};
  }
  return {exact, false};
}

File FileSystem::openEntry(const Entry& entry) {
  SystemCalls::Result opened{};
  OpenAccess granted = OpenAccess::readWrite;
  for (OpenAccess access : {OpenAccess::readWrite, OpenAccess::writeOnly, OpenAccess::readOnly}) {
    granted = access;
    opened = system_.open(entry.path, access, /*create=*/true);
    if (opened.ok() || !refusedForRights(opened.error)) break;
  }
  if (!opened.ok()) raise("cannot open " + entry.path, opened.error);
  return File(system_, static_cast<int>(opened.value), entry.path, granted);
}

File FileSystem::open(const std::string& directory, std::string_view name) {
  return openEntry(locate(directory, name));
}

std::optional<File> FileSystem::openExisting(const std::string& directory, std::string_view name) {
  Entry entry = locate(directory, name);
  if (!entry.exists) return std::nullopt;
  return openEntry(entry);
}

void FileSystem::remove(const std::string& directory, std::string_view name) {
  Entry entry = locate(directory, name);
  SystemCalls::Result removed = system_.remove(entry.path);
  if (!removed.ok()) raise("cannot delete " + entry.path, removed.error);
}

void FileSystem::rename(const std::string& directory, std::string_view from, std::string_view to) {
  Entry source = locate(directory, from);
  Entry target = locate(directory, to);
  SystemCalls::Result renamed = system_.rename(source.path, target.path);
  if (!renamed.ok()) raise("cannot rename " + source.path + " to " + target.path, renamed.error);
}

}  // namespace zorvik
