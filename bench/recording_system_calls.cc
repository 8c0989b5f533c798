#include "recording_system_calls.h"

#include <string_view>

namespace zorvik::bench {

namespace {

std::string_view accessName(OpenAccess access) {
  switch (access) {
    case OpenAccess::readWrite: return "readWrite";
    case OpenAccess::writeOnly: return "writeOnly";
    case OpenAccess::readOnly: return "readOnly";
  }
  return "?";
}

}  // namespace

SystemCalls::Result RecordingSystemCalls::note(std::string operation, int descriptor, std::string path,
                                               std::int64_t offset, std::int64_t length, Result result,
                                               std::string detail) {
  calls_.push_back({std::move(operation), descriptor, std::move(path), offset, length, result.value, result.error,
                    std::move(detail)});
  return result;
}

std::string RecordingSystemCalls::pathOf(int fd) const {
  auto found = openPaths_.find(fd);
  return found == openPaths_.end() ? std::string("?") : found->second;
}

SystemCalls::Result RecordingSystemCalls::open(const std::string& path, OpenAccess access, bool create) {
  Result opened = real_.open(path, access, create);
  auto descriptor = opened.ok() ? static_cast<int>(opened.value) : -1;
  if (opened.ok()) openPaths_[descriptor] = path;
  std::string detail(accessName(access));
  if (create) detail += ",create";
  return note("open", descriptor, path, 0, 0, opened, std::move(detail));
}

SystemCalls::Status RecordingSystemCalls::status(int fd) {
  Status status = real_.status(fd);
  note("status", fd, pathOf(fd), 0, status.size, {status.size, status.error});
  return status;
}

SystemCalls::Result RecordingSystemCalls::readAt(int fd, std::uint8_t* buffer, std::size_t count,
                                                 std::int64_t offset) {
  return note("read", fd, pathOf(fd), offset, static_cast<std::int64_t>(count),
              real_.readAt(fd, buffer, count, offset));
}

SystemCalls::Result RecordingSystemCalls::writeAt(int fd, const std::uint8_t* buffer, std::size_t count,
                                                  std::int64_t offset) {
  return note("write", fd, pathOf(fd), offset, static_cast<std::int64_t>(count),
              real_.writeAt(fd, buffer, count, offset));
}

SystemCalls::Result RecordingSystemCalls::truncate(int fd, std::int64_t size) {
  return note("truncate", fd, pathOf(fd), size, 0, real_.truncate(fd, size));
}

SystemCalls::Result RecordingSystemCalls::sync(int fd) { return note("sync", fd, pathOf(fd), 0, 0, real_.sync(fd)); }

SystemCalls::Result RecordingSystemCalls::close(int fd) {
  std::string path = pathOf(fd);
  openPaths_.erase(fd);
  return note("close", fd, std::move(path), 0, 0, real_.close(fd));
}

SystemCalls::Result RecordingSystemCalls::remove(const std::string& path) {
  return note("remove", -1, path, 0, 0, real_.remove(path));
}

SystemCalls::Result RecordingSystemCalls::rename(const std::string& from, const std::string& to) {
  return note("rename", -1, from, 0, 0, real_.rename(from, to), to);
}

SystemCalls::Result RecordingSystemCalls::listDirectory(const std::string& directory,
                                                        std::vector<std::string>& names) {
  return note("list", -1, directory, 0, 0, real_.listDirectory(directory, names));
}

SystemCalls::Result RecordingSystemCalls::syncDirectory(const std::string& directory) {
  return note("syncDirectory", -1, directory, 0, 0, real_.syncDirectory(directory));
}

SystemCalls::Result RecordingSystemCalls::lockDirectory(const std::string& directory) {
  Result locked = real_.lockDirectory(directory);
  int handle = locked.ok() ? static_cast<int>(locked.value) : -1;
  if (locked.ok()) openPaths_[handle] = directory;
  return note("lock", handle, directory, 0, 0, locked);
}

SystemCalls::Result RecordingSystemCalls::unlock(int handle) {
  std::string path = pathOf(handle);
  openPaths_.erase(handle);
  return note("unlock", handle, std::move(path), 0, 0, real_.unlock(handle));
}

SystemCalls::Result RecordingSystemCalls::modificationTime(const std::string& path) {
  return note("modificationTime", -1, path, 0, 0, real_.modificationTime(path));
}

SystemCalls::Result RecordingSystemCalls::setModificationTime(int fd, std::int64_t nanoseconds) {
  return note("setModificationTime", fd, pathOf(fd), nanoseconds, 0, real_.setModificationTime(fd, nanoseconds));
}

SystemCalls::Result RecordingSystemCalls::isSymbolicLink(const std::string& path) {
  return note("isSymbolicLink", -1, path, 0, 0, real_.isSymbolicLink(path));
}

SystemCalls::Result RecordingSystemCalls::currentDirectory(std::string& path) {
  Result result = real_.currentDirectory(path);
  return note("currentDirectory", -1, path, 0, 0, result);
}

void RecordingSystemCalls::writeTrace(std::ostream& out) const {
  for (const Call& call : calls_) {
    out << call.operation << '\t' << call.descriptor << '\t' << call.path << '\t' << call.offset << '\t'
        << call.length << '\t' << call.result << '\t' << call.error << '\t' << call.detail << '\n';
  }
}

}  // namespace zorvik::bench
