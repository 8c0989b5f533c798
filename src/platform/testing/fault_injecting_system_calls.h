#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/forwarding_system_calls.h"

namespace zorvik::testing {

enum class Operation {
  list, open, status, read, write, truncate, sync, close, remove, rename, syncDirectory, lock, unlock,
  modificationTime, currentDirectory, setTimes, isSymbolicLink, sameDirectory
};

// The operating system (the native one of the platform) with faults on demand, for tests: it can refuse rights
// on chosen files, fail a chosen call with a chosen errno, place the current
// directory elsewhere, and it records which files each operation touched.
class FaultInjectingSystemCalls : public ForwardingSystemCalls {
 public:
  FaultInjectingSystemCalls();
  // Over another system than the platform's (a double of a file system).
  explicit FaultInjectingSystemCalls(SystemCalls& next) : ForwardingSystemCalls(next) {}

  struct Call {
    Operation operation;
    std::string path;
    int error = 0;  // what the call returned, injected or not
  };

  // Relative paths are taken inside directory, as if it were the current one.
  void setCurrentDirectory(std::string directory) { currentDirectory_ = std::move(directory); }
  // Opens with write access are refused (EACCES), as on a read-only file.
  void makeReadOnly(const std::string& path) { readOnly_.push_back(resolve(path)); }
  // The count-th call (from 1) of operation on a file whose path ends in
  // suffix fails with error; with persistent, every later one fails too.
  void failOn(Operation operation, std::string suffix, int error, int count = 1, bool persistent = false);
  // The number-th call of all (from 1, as calls() numbers them) fails with
  // error; with persistent, every later one fails too. Closing and unlocking
  // still release what they hold, so that nothing leaks.
  void failCall(std::size_t number, int error, bool persistent);

  const std::vector<Call>& calls() const { return calls_; }
  // Where path is on the disk, with the current directory of the test.
  std::string realPath(const std::string& path) const { return resolve(path); }
  // Names (last path component) that operation touched, in order.
  std::vector<std::string> touched(Operation operation) const;
  // Names of the files that were opened, leaving out the attempts that failed.
  std::vector<std::string> opened() const;
  // How many calls of operation were made on paths ending in suffix.
  int count(Operation operation, const std::string& suffix = "") const;

  Result open(const std::string& path, OpenAccess access, bool create) override;
  Status status(int fd) override;
  Result readAt(int fd, std::uint8_t* buffer, std::size_t count, std::int64_t offset) override;
  Result writeAt(int fd, const std::uint8_t* buffer, std::size_t count, std::int64_t offset) override;
  Result truncate(int fd, std::int64_t size) override;
  Result sync(int fd) override;
  Result close(int fd) override;
  Result remove(const std::string& path) override;
  Result rename(const std::string& from, const std::string& to) override;
  Result listDirectory(const std::string& directory, std::vector<std::string>& names) override;
  Result syncDirectory(const std::string& directory) override;
  Result lockDirectory(const std::string& directory) override;
  Result unlock(int handle) override;
  Result modificationTime(const std::string& path) override;
  Result setTimes(int fd, FileTimes times) override;
  Result sameDirectory(const std::string& one, const std::string& other) override;
  Result isSymbolicLink(const std::string& path) override;
  Result currentDirectory(std::string& path) override;

 private:
  struct Fault {
    Operation operation;
    std::string suffix;
    int error;
    int remaining;
    bool persistent;
  };

  std::string resolve(const std::string& path) const;
  // Records the call; returns the injected error, or 0.
  int enter(Operation operation, const std::string& path);
  int injectedError(Operation operation, const std::string& path);
  // Records what the call returned.
  template <typename Outcome>
  Outcome leave(Outcome outcome) {
    calls_.back().error = outcome.error;
    return outcome;
  }

  std::string currentDirectory_;
  std::vector<std::string> readOnly_;
  std::vector<Fault> faults_;
  std::size_t failingCall_ = 0;
  int failingCallError_ = 0;
  bool failingCallPersists_ = false;
  std::vector<Call> calls_;
};

}  // namespace zorvik::testing
