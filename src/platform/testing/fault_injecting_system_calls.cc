/*
 * Wraps a system-call interface so that a test can make chosen calls fail and afterwards read
 * which paths were touched. Each operation resolves its path against the test's current directory,
 * or looks it up from the descriptor, and passes it to enter, which appends to the call log and
 * decides whether a fault is due. An injected error normally returns before the wrapped system is
 * reached; otherwise the call is forwarded and leave writes its outcome into the newest log entry.
 * The log also supplies the call numbers that failCall refers to.
 */
#include "platform/testing/fault_injecting_system_calls.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "platform/native_process.h"
#include "platform/platform_conventions.h"

namespace zorvik::testing {

namespace {

// A path without a separator is returned whole, and one that ends in a separator gives an empty
// name.
std::string lastComponent(const std::string& path) {
  std::size_t separator = path.find_last_of(kNativeSeparators);
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

bool endsInSeparator(const std::string& path) {
  return !path.empty() && kNativeSeparators.find(path.back()) != std::string_view::npos;
}

}  // namespace

FaultInjectingSystemCalls::FaultInjectingSystemCalls() : ForwardingSystemCalls(native::systemCalls()) {}

// Faults add up: each call appends one with its own countdown. A count of zero or less never
// fires, because injectedError skips faults with nothing remaining. An empty suffix matches every
// path.
void FaultInjectingSystemCalls::failOn(Operation operation, std::string suffix, int error, int count,
                                       bool persistent) {
  faults_.push_back({operation, std::move(suffix), error, count, persistent});
}

// Failed attempts are included, and a file touched twice is listed twice.
std::vector<std::string> FaultInjectingSystemCalls::touched(Operation operation) const {
  std::vector<std::string> names;
  for (const Call& call : calls_) {
    if (call.operation == operation) names.push_back(lastComponent(call.path));
  }
  return names;
}

std::vector<std::string> FaultInjectingSystemCalls::opened() const {
  std::vector<std::string> names;
  for (const Call& call : calls_) {
    if (call.operation == Operation::open && call.error == 0) names.push_back(lastComponent(call.path));
  }
  return names;
}

// The suffix is compared as plain text, not by path component, so "b.txt" also counts calls on
// "ab.txt". Calls that failed count too.
int FaultInjectingSystemCalls::count(Operation operation, const std::string& suffix) const {
  return static_cast<int>(std::count_if(calls_.begin(), calls_.end(), [&](const Call& call) {
    return call.operation == operation && call.path.ends_with(suffix);
  }));
}

// With no current directory set, a relative path stays as it is and the wrapped system interprets
// it. With "/tmp/t" set and "/" as separator, "a.txt" becomes "/tmp/t/a.txt".
std::string FaultInjectingSystemCalls::resolve(const std::string& path) const {
  if (currentDirectory_.empty() || std::filesystem::path(path).is_absolute()) return path;
  std::string base = currentDirectory_;
  if (!endsInSeparator(base)) base += kNativePaths.separator;
  return base + path;
}

// Only one numbered failure is held at a time, so a second call replaces the first. Number 0 turns
// it off, since calls are numbered from 1.
void FaultInjectingSystemCalls::failCall(std::size_t number, int error, bool persistent) {
  failingCall_ = number;
  failingCallError_ = error;
  failingCallPersists_ = persistent;
}

int FaultInjectingSystemCalls::enter(Operation operation, const std::string& path) {
  // The entry has to go in before injectedError runs, which takes the size of the log as the
  // number of the current call.
  calls_.push_back({operation, path});
  int error = injectedError(operation, path);
  calls_.back().error = error;
  return error;
}

int FaultInjectingSystemCalls::injectedError(Operation operation, const std::string& path) {
  std::size_t number = calls_.size();
  // This is tested before the faults of failOn, so a call that fails here does not advance their
  // countdowns.
  if (failingCall_ != 0 && (number == failingCall_ || (failingCallPersists_ && number > failingCall_))) {
    return failingCallError_;
  }
  for (Fault& fault : faults_) {
    if (fault.operation != operation || !path.ends_with(fault.suffix) || fault.remaining <= 0) continue;
    // With a count of 3, remaining goes 3, 2, 1 and the third matching call brings it to 0 and
    // fails. A persistent fault is put back to 1, so the next matching call brings it to 0 again
    // and fails as well. Returning here means that faults later in the list do not count this
    // call.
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
  // The resolved path must equal the stored one exactly. makeReadOnly resolves at the time it is
  // called, so for a relative path the test's current directory has to be set before it.
  bool refused = access != OpenAccess::readOnly &&
                 std::find(readOnly_.begin(), readOnly_.end(), real) != readOnly_.end();
  // The refusal goes through leave so that the log shows EACCES and opened() omits the file;
  // nothing is forwarded.
  if (refused) return leave(Result{0, EACCES});
  return leave(ForwardingSystemCalls::open(real, access, create));
}

SystemCalls::Status FaultInjectingSystemCalls::status(int fd) {
  if (int error = enter(Operation::status, pathOf(fd))) return {EntryKind::other, 0, error};
  return leave(ForwardingSystemCalls::status(fd));
}

SystemCalls::Result FaultInjectingSystemCalls::readAt(int fd, std::uint8_t* buffer, std::size_t count,
                                                      std::int64_t offset) {
  if (int error = enter(Operation::read, pathOf(fd))) return {0, error};
  return leave(ForwardingSystemCalls::readAt(fd, buffer, count, offset));
}

SystemCalls::Result FaultInjectingSystemCalls::writeAt(int fd, const std::uint8_t* buffer, std::size_t count,
                                                       std::int64_t offset) {
  if (int error = enter(Operation::write, pathOf(fd))) return {0, error};
  return leave(ForwardingSystemCalls::writeAt(fd, buffer, count, offset));
}

SystemCalls::Result FaultInjectingSystemCalls::truncate(int fd, std::int64_t size) {
  if (int error = enter(Operation::truncate, pathOf(fd))) return {0, error};
  return leave(ForwardingSystemCalls::truncate(fd, size));
}

SystemCalls::Result FaultInjectingSystemCalls::sync(int fd) {
  if (int error = enter(Operation::sync, pathOf(fd))) return {0, error};
  return leave(ForwardingSystemCalls::sync(fd));
}

SystemCalls::Result FaultInjectingSystemCalls::close(int fd) {
  std::string path = pathOf(fd);
  int error = enter(Operation::close, path);
  // Forwarded even when a fault is due, so the descriptor does not stay open; the injected error
  // then takes precedence over the real result.
  Result result = ForwardingSystemCalls::close(fd);
  return leave(error != 0 ? Result{0, error} : result);
}

SystemCalls::Result FaultInjectingSystemCalls::remove(const std::string& path) {
  std::string real = resolve(path);
  if (int error = enter(Operation::remove, real)) return {0, error};
  return leave(ForwardingSystemCalls::remove(real));
}

SystemCalls::Result FaultInjectingSystemCalls::rename(const std::string& from, const std::string& to) {
  std::string realFrom = resolve(from);
  // Only the source path is logged and matched against faults, so a suffix that fits just the
  // destination has no effect.
  if (int error = enter(Operation::rename, realFrom)) return {0, error};
  return leave(ForwardingSystemCalls::rename(realFrom, resolve(to)));
}

SystemCalls::Result FaultInjectingSystemCalls::listDirectory(const std::string& directory,
                                                             std::vector<std::string>& names) {
  // An empty directory means the current one. It is turned into "." so that the wrapped system
  // gets a path even when the test has set no directory.
  std::string real = directory.empty() ? resolve(".") : resolve(directory);
  if (int error = enter(Operation::list, real)) return {0, error};
  return leave(ForwardingSystemCalls::listDirectory(real, names));
}

SystemCalls::Result FaultInjectingSystemCalls::syncDirectory(const std::string& directory) {
  std::string real = directory.empty() ? resolve(".") : resolve(directory);
  if (int error = enter(Operation::syncDirectory, real)) return {0, error};
  return leave(ForwardingSystemCalls::syncDirectory(real));
}

SystemCalls::Result FaultInjectingSystemCalls::lockDirectory(const std::string& directory) {
  std::string real = directory.empty() ? resolve(".") : resolve(directory);
  if (int error = enter(Operation::lock, real)) return {0, error};
  return leave(ForwardingSystemCalls::lockDirectory(real));
}

SystemCalls::Result FaultInjectingSystemCalls::unlock(int handle) {
  std::string path = pathOf(handle);
  int error = enter(Operation::unlock, path);
  // As with close, the lock is released before an injected error is reported.
  Result result = ForwardingSystemCalls::unlock(handle);
  return leave(error != 0 ? Result{0, error} : result);
}

SystemCalls::Result FaultInjectingSystemCalls::modificationTime(const std::string& path) {
  std::string real = resolve(path);
  if (int error = enter(Operation::modificationTime, real)) return {0, error};
  return leave(ForwardingSystemCalls::modificationTime(real));
}

SystemCalls::Result FaultInjectingSystemCalls::setTimes(int fd, FileTimes times) {
  if (int error = enter(Operation::setTimes, pathOf(fd))) return {0, error};
  return leave(ForwardingSystemCalls::setTimes(fd, times));
}

SystemCalls::Result FaultInjectingSystemCalls::sameDirectory(const std::string& one, const std::string& other) {
  std::string first = resolve(one);
  std::string second = resolve(other);
  // The log and the fault suffixes see only the first of the two directories.
  if (int error = enter(Operation::sameDirectory, first)) return {0, error};
  return leave(ForwardingSystemCalls::sameDirectory(first, second));
}

SystemCalls::Result FaultInjectingSystemCalls::isSymbolicLink(const std::string& path) {
  std::string real = resolve(path);
  if (int error = enter(Operation::isSymbolicLink, real)) return {0, error};
  return leave(ForwardingSystemCalls::isSymbolicLink(real));
}

SystemCalls::Result FaultInjectingSystemCalls::currentDirectory(std::string& path) {
  // The logged path is the test's directory, which is empty if none was set; a fault with a
  // non-empty suffix cannot match then. On an injected error the caller's path is left untouched.
  if (int error = enter(Operation::currentDirectory, currentDirectory_)) return {0, error};
  if (currentDirectory_.empty()) return leave(ForwardingSystemCalls::currentDirectory(path));
  path = currentDirectory_;
  // The directory set by the test is handed out with a trailing separator, added only if it is
  // missing.
  if (!endsInSeparator(path)) path += kNativePaths.separator;
  return leave(Result{0, 0});
}

}  // namespace zorvik::testing
