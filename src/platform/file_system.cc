#include "platform/file_system.h"

#include <algorithm>
#include <cerrno>

#include "platform/failure_numbers.h"
#include "platform/run_failure.h"

namespace zorvik {

namespace {

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

// A read-only file system refuses the same way a read-only file does: the
// file can still be read, and the run fails only where it writes.
bool refusedForRights(int error) { return error == EACCES || error == EPERM || error == EROFS; }

}  // namespace

std::optional<File> FileSystem::openPath(const std::string& directory, const std::string& entry, Create create) {
  std::string path = directory + entry;
  SystemCalls::Opened opened;
  OpenAccess granted = OpenAccess::readWrite;
  int refusal = 0;
  for (OpenAccess access : {OpenAccess::readWrite, OpenAccess::writeOnly, OpenAccess::readOnly}) {
    granted = access;
    opened = system_.open(path, access, create == Create::yes);
    if (opened.ok() || !refusedForRights(opened.error)) break;
    if (refusal == 0) refusal = opened.error;
  }
  if (!opened.ok()) {
    if (create == Create::no && opened.error == ENOENT) return std::nullopt;
    throw RunFailure(failure::numberForErrno(opened.error), "cannot open " + path + ": " + system_.describe(opened.error));
  }
  if (opened.kind != EntryKind::file) {
    system_.close(opened.descriptor);
    throw RunFailure(failure::kAccessDenied, "cannot open " + path + ": " +
                                                 (opened.kind == EntryKind::directory ? "it is a directory"
                                                                                       : "it is not a regular file"));
  }
  return File(system_, opened.descriptor, {directory, entry, granted, refusal, opened.size}, observer_);
}

const std::vector<std::string>& FileSystem::listing(const std::string& directory, const std::string& forPath) {
  auto found = listings_.find(directory);
  if (found != listings_.end()) return found->second;
  std::vector<std::string> names;
  SystemCalls::Result listed = system_.listDirectory(directory, names);
  if (!listed.ok()) {
    throw RunFailure(failure::numberForErrno(listed.error), "cannot open " + forPath + ": " +
                                                                 system_.describe(listed.error));
  }
  return listings_.emplace(directory, std::move(names)).first->second;
}

// The smallest entry in byte order that equals name ignoring case; the
// listing stays in the system's order, as it is searched only for one name.
std::optional<std::string> FileSystem::caseVariant(const std::string& directory, std::string_view name,
                                                   const std::string& forPath) {
  const std::string* best = nullptr;
  for (const std::string& candidate : listing(directory, forPath)) {
    if (equalIgnoringAsciiCase(candidate, name) && (best == nullptr || candidate < *best)) best = &candidate;
  }
  if (best == nullptr) return std::nullopt;
  return *best;
}

std::optional<File> FileSystem::openExisting(const std::string& directory, std::string_view name) {
  std::string exact(name);
  if (std::optional<File> file = openPath(directory, exact, Create::no)) return file;
  std::optional<std::string> variant = caseVariant(directory, name, directory + exact);
  // The exact name is known to be absent, whatever an older listing says.
  if (!variant || *variant == exact) return std::nullopt;
  return openPath(directory, *variant, Create::no);
}

File FileSystem::open(const std::string& directory, std::string_view name) {
  if (std::optional<File> file = openExisting(directory, name)) return std::move(*file);
  std::string exact(name);
  if (observer_ != nullptr) observer_->beforeCreate(directory, exact);
  std::optional<File> created = openPath(directory, exact, Create::yes);
  noteCreated(directory, exact);
  return std::move(*created);
}

std::optional<std::string> FileSystem::entryFor(const std::string& directory, std::string_view name) {
  const std::vector<std::string>& names = listing(directory, directory + std::string(name));
  if (std::find(names.begin(), names.end(), name) != names.end()) return std::string(name);
  return caseVariant(directory, name, directory + std::string(name));
}

void FileSystem::remove(const std::string& directory, const std::string& entry) {
  if (!removeIfPresent(directory, entry)) {
    throw RunFailure(failure::kPathNotFound, "cannot delete " + directory + entry + ": " + system_.describe(ENOENT));
  }
}

bool FileSystem::removeIfPresent(const std::string& directory, const std::string& entry) {
  std::string path = directory + entry;
  if (observer_ != nullptr) observer_->beforeRemove(directory, entry);
  SystemCalls::Result removed = system_.remove(path);
  if (!removed.ok() && removed.error != ENOENT) {
    throw RunFailure(failure::numberForErrno(removed.error), "cannot delete " + path + ": " +
                                                                  system_.describe(removed.error));
  }
  noteRemoved(directory, entry);
  return removed.ok();
}

void FileSystem::rename(const std::string& directory, const std::string& fromEntry, const std::string& toEntry) {
  if (observer_ != nullptr) observer_->beforeRename(directory, fromEntry, toEntry);
  SystemCalls::Result renamed = system_.rename(directory + fromEntry, directory + toEntry);
  renameEntry(directory, fromEntry, toEntry, renamed);
}

bool FileSystem::renameIfPresent(const std::string& directory, const std::string& fromEntry,
                                 const std::string& toEntry) {
  if (observer_ != nullptr) observer_->beforeRename(directory, fromEntry, toEntry);
  SystemCalls::Result renamed = system_.rename(directory + fromEntry, directory + toEntry);
  if (!renamed.ok() && renamed.error == ENOENT) return false;
  renameEntry(directory, fromEntry, toEntry, renamed);
  return true;
}

void FileSystem::renameEntry(const std::string& directory, const std::string& fromEntry, const std::string& toEntry,
                             SystemCalls::Result renamed) {
  if (!renamed.ok()) {
    throw RunFailure(failure::numberForErrno(renamed.error), "cannot rename " + directory + fromEntry + " to " +
                                                                  directory + toEntry + ": " +
                                                                  system_.describe(renamed.error));
  }
  noteRemoved(directory, fromEntry);
  noteRemoved(directory, toEntry);
  noteCreated(directory, toEntry);
}

std::optional<File> FileSystem::openEntry(const std::string& directory, const std::string& entry, bool create) {
  std::optional<File> file = openPath(directory, entry, create ? Create::yes : Create::no);
  if (file && create) noteCreated(directory, entry);
  return file;
}

std::int64_t FileSystem::modificationTime(const std::string& directory, const std::string& entry) {
  std::string path = directory + entry;
  SystemCalls::Result time = system_.modificationTime(path);
  if (!time.ok()) {
    throw RunFailure(failure::numberForErrno(time.error), "cannot look at " + path + ": " + system_.describe(time.error));
  }
  return time.value;
}

void FileSystem::noteCreated(const std::string& directory, const std::string& entry) {
  auto found = listings_.find(directory);
  if (found == listings_.end()) return;
  std::vector<std::string>& names = found->second;
  if (std::find(names.begin(), names.end(), entry) == names.end()) names.push_back(entry);
}

void FileSystem::noteRemoved(const std::string& directory, const std::string& entry) {
  auto found = listings_.find(directory);
  if (found == listings_.end()) return;
  std::vector<std::string>& names = found->second;
  names.erase(std::remove(names.begin(), names.end(), entry), names.end());
}

}  // namespace zorvik
