#include "recording_system_calls.h"

#include <memory>
#include <string_view>

#include "platform/posix_system_calls.h"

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

RecordingSystemCalls::RecordingSystemCalls() : ForwardingSystemCalls(std::make_unique<PosixSystemCalls>()) {}

std::string RecordingSystemCalls::shownPathOf(int fd) const {
  std::string path = pathOf(fd);
  return path.empty() ? std::string("?") : path;
}

SystemCalls::Result RecordingSystemCalls::open(const std::string& path, OpenAccess access, bool create) {
  Result opened = ForwardingSystemCalls::open(path, access, create);
  auto descriptor = opened.ok() ? static_cast<int>(opened.value) : -1;
  std::string detail(accessName(access));
  if (create) detail += ",create";
  return note("open", descriptor, path, 0, 0, opened, std::move(detail));
}

SystemCalls::Status RecordingSystemCalls::status(int fd) {
  Status status = ForwardingSystemCalls::status(fd);
  note("status", fd, shownPathOf(fd), 0, status.size, {status.size, status.error});
  return status;
}

SystemCalls::Result RecordingSystemCalls::readAt(int fd, std::uint8_t* buffer, std::size_t count,
                                                 std::int64_t offset) {
  return note("read", fd, shownPathOf(fd), offset, static_cast<std::int64_t>(count),
              ForwardingSystemCalls::readAt(fd, buffer, count, offset));
}

SystemCalls::Result RecordingSystemCalls::writeAt(int fd, const std::uint8_t* buffer, std::size_t count,
                                                  std::int64_t offset) {
  return note("write", fd, shownPathOf(fd), offset, static_cast<std::int64_t>(count),
              ForwardingSystemCalls::writeAt(fd, buffer, count, offset));
}

SystemCalls::Result RecordingSystemCalls::truncate(int fd, std::int64_t size) {
  return note("truncate", fd, shownPathOf(fd), size, 0, ForwardingSystemCalls::truncate(fd, size));
}

SystemCalls::Result RecordingSystemCalls::sync(int fd) {
  return note("sync", fd, shownPathOf(fd), 0, 0, ForwardingSystemCalls::sync(fd));
}

SystemCalls::Result RecordingSystemCalls::close(int fd) {
  std::string path = shownPathOf(fd);
  return note("close", fd, std::move(path), 0, 0, ForwardingSystemCalls::close(fd));
}

SystemCalls::Result RecordingSystemCalls::remove(const std::string& path) {
  return note("remove", -1, path, 0, 0, ForwardingSystemCalls::remove(path));
}

SystemCalls::Result RecordingSystemCalls::rename(const std::string& from, const std::string& to) {
  return note("rename", -1, from, 0, 0, ForwardingSystemCalls::rename(from, to), to);
}

SystemCalls::Result RecordingSystemCalls::listDirectory(const std::string& directory,
                                                        std::vector<std::string>& names) {
  return note("list", -1, directory, 0, 0, ForwardingSystemCalls::listDirectory(directory, names));
}

SystemCalls::Result RecordingSystemCalls::syncDirectory(const std::string& directory) {
  return note("syncDirectory", -1, directory, 0, 0, ForwardingSystemCalls::syncDirectory(directory));
}

SystemCalls::Result RecordingSystemCalls::lockDirectory(const std::string& directory) {
  Result locked = ForwardingSystemCalls::lockDirectory(directory);
  int handle = locked.ok() ? static_cast<int>(locked.value) : -1;
  return note("lock", handle, directory, 0, 0, locked);
}

SystemCalls::Result RecordingSystemCalls::unlock(int handle) {
  std::string path = shownPathOf(handle);
  return note("unlock", handle, std::move(path), 0, 0, ForwardingSystemCalls::unlock(handle));
}

SystemCalls::Result RecordingSystemCalls::modificationTime(const std::string& path) {
  return note("modificationTime", -1, path, 0, 0, ForwardingSystemCalls::modificationTime(path));
}

SystemCalls::Result RecordingSystemCalls::setTimes(int fd, FileTimes times) {
  return note("setTimes", fd, shownPathOf(fd), times.modified, times.accessed, ForwardingSystemCalls::setTimes(fd, times));
}

SystemCalls::Result RecordingSystemCalls::isSymbolicLink(const std::string& path) {
  return note("isSymbolicLink", -1, path, 0, 0, ForwardingSystemCalls::isSymbolicLink(path));
}

SystemCalls::Result RecordingSystemCalls::currentDirectory(std::string& path) {
  Result result = ForwardingSystemCalls::currentDirectory(path);
  return note("currentDirectory", -1, path, 0, 0, result);
}

void RecordingSystemCalls::writeTrace(std::ostream& out) const {
  for (const Call& call : calls_) {
    out << call.operation << '\t' << call.descriptor << '\t' << call.path << '\t' << call.offset << '\t'
        << call.length << '\t' << call.result << '\t' << call.error << '\t' << call.detail << '\n';
  }
}

}  // namespace zorvik::bench
