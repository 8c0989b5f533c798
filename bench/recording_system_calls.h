#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/forwarding_system_calls.h"

namespace zorvik::bench {

// The operating system, with every call written down: operation, path, byte
// range and outcome. The floor of a turn is made from this record; see
// bench/README.md.
class RecordingSystemCalls : public ForwardingSystemCalls {
 public:
  RecordingSystemCalls();

  struct Call {
    std::string operation;
    int descriptor = -1;  // of the open file the call was made on
    std::string path;
    std::int64_t offset = 0;
    std::int64_t length = 0;
    std::int64_t result = 0;  // bytes moved, descriptor or entries listed
    int error = 0;
    std::string detail;  // open: access and creation; rename: the new path
  };

  const std::vector<Call>& calls() const { return calls_; }
  // One call per line, the fields of Call in their order, separated by tabs.
  void writeTrace(std::ostream& out) const;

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
  Result isSymbolicLink(const std::string& path) override;
  Result currentDirectory(std::string& path) override;

 private:
  Result note(std::string operation, int descriptor, std::string path, std::int64_t offset, std::int64_t length,
              Result result, std::string detail = {});
  // The trace's name for a descriptor that is not open: "?".
  std::string shownPathOf(int fd) const;

  std::vector<Call> calls_;
};

}  // namespace zorvik::bench
