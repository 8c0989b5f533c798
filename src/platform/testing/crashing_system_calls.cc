#include "platform/testing/crashing_system_calls.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/platform_conventions.h"

namespace zorvik::testing {

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void writeInto(const std::string& path, std::int64_t offset, const Bytes& bytes) {
  if (!std::filesystem::exists(path)) writeFile(path, {});
  std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
  out.seekp(offset);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::int64_t sizeOf(const std::string& path) {
  std::error_code error;
  auto size = std::filesystem::file_size(path, error);
  return error ? 0 : static_cast<std::int64_t>(size);
}

std::string parentOf(const std::string& path) {
  std::size_t separator = path.find_last_of(kNativeSeparators);
  return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

}  // namespace

CrashingSystemCalls::Change CrashingSystemCalls::changeOf(Change::Kind kind, const std::string& path) {
  Change change;
  change.kind = kind;
  change.path = path;
  return change;
}

std::optional<std::filesystem::file_time_type> CrashingSystemCalls::timeOf(const std::string& path) {
  std::error_code error;
  auto time = std::filesystem::last_write_time(path, error);
  if (error) return std::nullopt;
  return time;
}

bool CrashingSystemCalls::dead() {
  ++count_;
  if (!crashed_ && count_ > crashAfter_) crash();
  return crashed_;
}

std::string CrashingSystemCalls::pathOfDescriptor(int fd) const {
  auto found = paths_.find(fd);
  return found == paths_.end() ? std::string() : found->second;
}

void CrashingSystemCalls::crash() {
  crashed_ = true;
  if (mode_ == Mode::stopDead) return;
  std::vector<const Change*> pending;
  for (const Change& change : changes_) {
    if (!change.durable) pending.push_back(&change);
  }
  std::size_t kept = mode_ == Mode::tearUnsynced ? pending.size() / 2 : 0;
  for (std::size_t i = pending.size(); i-- > kept;) {
    undo(*pending[i]);
    const Change& change = *pending[i];
    // The first change that is lost is lost only half.
    if (mode_ == Mode::tearUnsynced && i == kept && change.kind == Change::Kind::data && change.written.size() > 1) {
      Bytes half(change.written.begin(), change.written.begin() + static_cast<std::ptrdiff_t>(change.written.size() / 2));
      writeInto(change.path, change.offset, half);
      // The data reached the disk, the file's new time had not.
      if (change.timeBefore) std::filesystem::last_write_time(change.path, *change.timeBefore);
    }
  }
}

void CrashingSystemCalls::undo(const Change& change) {
  switch (change.kind) {
    case Change::Kind::data:
      // A file whose removal reached the disk keeps none of its data.
      if (!std::filesystem::exists(change.path)) return;
      writeInto(change.path, change.offset, change.before);
      std::filesystem::resize_file(change.path, static_cast<std::uintmax_t>(change.sizeBefore));
      // A lost write leaves the file's time as it was, too.
      if (change.timeBefore) std::filesystem::last_write_time(change.path, *change.timeBefore);
      return;
    case Change::Kind::created:
      std::filesystem::remove(change.path);
      return;
    case Change::Kind::removed:
      writeFile(change.path, change.before);
      if (change.timeBefore) std::filesystem::last_write_time(change.path, *change.timeBefore);
      return;
    case Change::Kind::renamed:
      std::filesystem::rename(change.otherPath, change.path);
      if (change.replaced) writeFile(change.otherPath, *change.replaced);
      if (change.replaced && change.timeBefore) std::filesystem::last_write_time(change.otherPath, *change.timeBefore);
      return;
  }
}

SystemCalls::Result CrashingSystemCalls::open(const std::string& path, OpenAccess access, bool create) {
  if (dead()) return {0, EIO};
  std::string real = realPath(path);
  bool existed = std::filesystem::exists(real);
  Result opened = FaultInjectingSystemCalls::open(path, access, create);
  if (!opened.ok()) return opened;
  paths_[static_cast<int>(opened.value)] = real;
  if (!existed) changes_.push_back(changeOf(Change::Kind::created, real));
  return opened;
}

SystemCalls::Status CrashingSystemCalls::status(int fd) {
  if (dead()) return {EntryKind::other, 0, EIO};
  return FaultInjectingSystemCalls::status(fd);
}

SystemCalls::Result CrashingSystemCalls::readAt(int fd, std::uint8_t* buffer, std::size_t count,
                                                std::int64_t offset) {
  if (dead()) return {0, EIO};
  return FaultInjectingSystemCalls::readAt(fd, buffer, count, offset);
}

SystemCalls::Result CrashingSystemCalls::writeAt(int fd, const std::uint8_t* buffer, std::size_t count,
                                                 std::int64_t offset) {
  if (dead()) return {0, EIO};
  std::string path = pathOfDescriptor(fd);
  Change change = changeOf(Change::Kind::data, path);
  change.offset = offset;
  change.sizeBefore = sizeOf(path);
  Bytes old = readFile(path);
  auto from = std::min<std::size_t>(old.size(), static_cast<std::size_t>(offset));
  auto to = std::min<std::size_t>(old.size(), static_cast<std::size_t>(offset) + count);
  change.before.assign(old.begin() + static_cast<std::ptrdiff_t>(from), old.begin() + static_cast<std::ptrdiff_t>(to));
  change.written.assign(buffer, buffer + count);
  change.timeBefore = timeOf(path);
  Result result = FaultInjectingSystemCalls::writeAt(fd, buffer, count, offset);
  if (result.ok()) changes_.push_back(std::move(change));
  return result;
}

SystemCalls::Result CrashingSystemCalls::truncate(int fd, std::int64_t size) {
  if (dead()) return {0, EIO};
  std::string path = pathOfDescriptor(fd);
  Change change = changeOf(Change::Kind::data, path);
  change.offset = size;
  change.sizeBefore = sizeOf(path);
  Bytes old = readFile(path);
  if (static_cast<std::int64_t>(old.size()) > size) {
    change.before.assign(old.begin() + static_cast<std::ptrdiff_t>(size), old.end());
  }
  change.timeBefore = timeOf(path);
  Result result = FaultInjectingSystemCalls::truncate(fd, size);
  if (result.ok()) changes_.push_back(std::move(change));
  return result;
}

SystemCalls::Result CrashingSystemCalls::sync(int fd) {
  if (dead()) return {0, EIO};
  Result result = FaultInjectingSystemCalls::sync(fd);
  if (!result.ok()) return result;
  std::string path = pathOfDescriptor(fd);
  for (Change& change : changes_) {
    if (change.kind == Change::Kind::data && change.path == path) change.durable = true;
  }
  return result;
}

SystemCalls::Result CrashingSystemCalls::close(int fd) {
  // The descriptor goes with the process in any case.
  paths_.erase(fd);
  if (dead()) {
    FaultInjectingSystemCalls::close(fd);
    return {0, EIO};
  }
  return FaultInjectingSystemCalls::close(fd);
}

SystemCalls::Result CrashingSystemCalls::remove(const std::string& path) {
  if (dead()) return {0, EIO};
  std::string real = realPath(path);
  Change change = changeOf(Change::Kind::removed, real);
  change.before = readFile(real);
  change.timeBefore = timeOf(real);
  Result result = FaultInjectingSystemCalls::remove(path);
  if (result.ok()) changes_.push_back(std::move(change));
  return result;
}

SystemCalls::Result CrashingSystemCalls::rename(const std::string& from, const std::string& to) {
  if (dead()) return {0, EIO};
  Change change = changeOf(Change::Kind::renamed, realPath(from));
  change.otherPath = realPath(to);
  if (std::filesystem::exists(change.otherPath)) {
    change.replaced = readFile(change.otherPath);
    change.timeBefore = timeOf(change.otherPath);
  }
  Result result = FaultInjectingSystemCalls::rename(from, to);
  if (result.ok()) changes_.push_back(std::move(change));
  return result;
}

SystemCalls::Result CrashingSystemCalls::listDirectory(const std::string& directory,
                                                       std::vector<std::string>& names) {
  if (dead()) return {0, EIO};
  return FaultInjectingSystemCalls::listDirectory(directory, names);
}

SystemCalls::Result CrashingSystemCalls::syncDirectory(const std::string& directory) {
  if (dead()) return {0, EIO};
  Result result = FaultInjectingSystemCalls::syncDirectory(directory);
  if (!result.ok()) return result;
  std::string real = withSeparator(realPath(directory));
  for (Change& change : changes_) {
    if (change.kind != Change::Kind::data && withSeparator(parentOf(change.path)) == real) change.durable = true;
  }
  return result;
}

SystemCalls::Result CrashingSystemCalls::lockDirectory(const std::string& directory) {
  if (dead()) return {0, EIO};
  return FaultInjectingSystemCalls::lockDirectory(directory);
}

SystemCalls::Result CrashingSystemCalls::unlock(int handle) {
  if (dead()) {
    FaultInjectingSystemCalls::unlock(handle);
    return {0, EIO};
  }
  return FaultInjectingSystemCalls::unlock(handle);
}

SystemCalls::Result CrashingSystemCalls::modificationTime(const std::string& path) {
  if (dead()) return {0, EIO};
  return FaultInjectingSystemCalls::modificationTime(path);
}

SystemCalls::Result CrashingSystemCalls::setModificationTime(int fd, std::int64_t nanoseconds) {
  if (dead()) return {0, EIO};
  // Like a write of nothing: lost unless the file is synced.
  std::string path = pathOfDescriptor(fd);
  Change change = changeOf(Change::Kind::data, path);
  change.sizeBefore = sizeOf(path);
  change.offset = change.sizeBefore;
  change.timeBefore = timeOf(path);
  Result result = FaultInjectingSystemCalls::setModificationTime(fd, nanoseconds);
  if (result.ok()) changes_.push_back(std::move(change));
  return result;
}

SystemCalls::Result CrashingSystemCalls::isSymbolicLink(const std::string& path) {
  if (dead()) return {0, EIO};
  return FaultInjectingSystemCalls::isSymbolicLink(path);
}

SystemCalls::Result CrashingSystemCalls::currentDirectory(std::string& path) {
  if (dead()) return {0, EIO};
  return FaultInjectingSystemCalls::currentDirectory(path);
}

}  // namespace zorvik::testing
