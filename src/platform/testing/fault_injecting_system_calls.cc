#include "platform/testing/fault_injecting_system_calls.h"

#include <algorithm>
#include <cerrno>

namespace zorvik::testing {

namespace {

bool endsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string lastComponent(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void FaultInjectingSystemCalls::failOn(Operation operation, std::string suffix, int error, int count,
                                       bool persistent) {
  faults_.push_back({operation, std::move(suffix), error, count, persistent});
}

std::vector<std::string> FaultInjectingSystemCalls::touched(Operation operation) const {
  std::vector<std::string> names;
  for (const Call& call : calls_) {
    if (call.operation == operation) names.push_back(lastComponent(call.path));
  }
  return names;
}

std::string FaultInjectingSystemCalls::resolve(const std::string& path) const {
  if (currentDirectory_.empty() || (!path.empty() && path[0] == '/')) return path;
  std::string base = currentDirectory_;
  if (base.back() != '/') base += '/';
  return base + path;
}

std::string FaultInjectingSystemCalls::pathOf(int fd) const {
  auto found = openFiles_.find(fd);
  return found == openFiles_.end() ? std::string() : found->second;
}

int FaultInjectingSystemCalls::enter(Operation operation, const std::string& path) {
  calls_.push_back({operation, path});
  for (Fault& fault : faults_) {
    if (fault.operation != operation || !endsWith(path, fault.suffix) || fault.remaining <= 0) continue;
    if (--fault.remaining == 0) {
      if (fault.persistent) fault.remaining = 1;
      return fault.error;
    }
  }
  return 0;
}

SystemCalls::Result FaultInjectingSystemCalls::open(const std::string& path, OpenAccess access, bool create) {
  std::string real = resolve(path);
  if (int error = enter(Operation::open, real)) return {0, error};
  bool refused = access != OpenAccess::readOnly &&
                 std::find(readOnly_.begin(), readOnly_.end(), real) != readOnly_.end();
  if (refused) return {0, EACCES};
  Result result = real_.open(real, access, create);
  if (result.ok()) openFiles_[static_cast<int>(result.value)] = real;
  return result;
}

SystemCalls::Result FaultInjectingSystemCalls::readAt(int fd, std::uint8_t* buffer, std::size_t count,
                                                      std::int64_t offset) {
  if (int error = enter(Operation::read, pathOf(fd))) return {0, error};
  return real_.readAt(fd, buffer, count, offset);
}

SystemCalls::Result FaultInjectingSystemCalls::writeAt(int fd, const std::uint8_t* buffer, std::size_t count,
                                                       std::int64_t offset) {
  if (int error = enter(Operation::write, pathOf(fd))) return {0, error};
  return real_.writeAt(fd, buffer, count, offset);
}

SystemCalls::Result FaultInjectingSystemCalls::fileSize(int fd) {
  if (int error = enter(Operation::size, pathOf(fd))) return {0, error};
  return real_.fileSize(fd);
}

SystemCalls::Result FaultInjectingSystemCalls::truncate(int fd, std::int64_t size) {
  if (int error = enter(Operation::truncate, pathOf(fd))) return {0, error};
  return real_.truncate(fd, size);
}

SystemCalls::Result FaultInjectingSystemCalls::close(int fd) {
  std::string path = pathOf(fd);
  openFiles_.erase(fd);
  int error = enter(Operation::close, path);
  Result result = real_.close(fd);
  return error != 0 ? Result{0, error} : result;
}

SystemCalls::Result FaultInjectingSystemCalls::remove(const std::string& path) {
  std::string real = resolve(path);
  if (int error = enter(Operation::remove, real)) return {0, error};
  return real_.remove(real);
}

SystemCalls::Result FaultInjectingSystemCalls::rename(const std::string& from, const std::string& to) {
  std::string realFrom = resolve(from);
  if (int error = enter(Operation::rename, realFrom)) return {0, error};
  return real_.rename(realFrom, resolve(to));
}

EntryKind FaultInjectingSystemCalls::entryKind(const std::string& path, int& error) {
  std::string real = resolve(path);
  if (int injected = enter(Operation::lookUp, real)) {
    error = injected;
    return EntryKind::other;
  }
  return real_.entryKind(real, error);
}

SystemCalls::Result FaultInjectingSystemCalls::listDirectory(const std::string& directory,
                                                             std::vector<std::string>& names) {
  std::string real = directory.empty() ? resolve(".") : resolve(directory);
  if (int error = enter(Operation::list, real)) return {0, error};
  return real_.listDirectory(real, names);
}

}  // namespace zorvik::testing
