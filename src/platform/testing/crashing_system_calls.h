#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/testing/fault_injecting_system_calls.h"

namespace zorvik::testing {

// The machine stopping in the middle of a run. After call number crashAfter
// of the seam nothing reaches the disk any more: every later call fails with
// EIO and changes nothing.
//
// What the disk then holds depends on the mode. A change is durable once a
// sync covers it: the data of a file after a sync of that file, the creation,
// removal or renaming of an entry after a sync of its directory.
//   - stopDead: everything done before the crash stays;
//   - loseUnsynced: every change that was not durable is lost;
//   - tearUnsynced: of the changes that were not durable, the first half
//     stay, the next write stays half done, the rest is lost.
// A change that is lost, or torn, leaves the file's modification time as it
// was before the change.
class CrashingSystemCalls : public FaultInjectingSystemCalls {
 public:
  enum class Mode { stopDead, loseUnsynced, tearUnsynced };

  CrashingSystemCalls(std::size_t crashAfter, Mode mode) : crashAfter_(crashAfter), mode_(mode) {}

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
  Result setModificationTime(int fd, std::int64_t nanoseconds) override;
  Result isSymbolicLink(const std::string& path) override;
  Result currentDirectory(std::string& path) override;

  bool crashed() const { return crashed_; }
  // The calls of the seam made so far.
  std::size_t callsMade() const { return count_; }

 private:
  // A change as the disk saw it, with what undoes it.
  struct Change {
    enum class Kind { data, created, removed, renamed } kind = Kind::data;
    std::string path;                  // the file; for a rename, its old name
    std::string otherPath;             // a rename's new name
    std::int64_t offset = 0;           // data: where the write began
    std::vector<std::uint8_t> before;  // data: the bytes it overwrote; removed: the file
    std::int64_t sizeBefore = 0;       // data: the file's size before
    std::vector<std::uint8_t> written; // data: what was written (for tearing)
    std::optional<std::vector<std::uint8_t>> replaced;  // renamed: the target it replaced
    // data, removed: the file's time before, which a lost change leaves it
    // with; renamed: the replaced target's.
    std::optional<std::filesystem::file_time_type> timeBefore;
    bool durable = false;
  };

  static Change changeOf(Change::Kind kind, const std::string& path);
  // Counts the call; true when it comes after the crash and must do nothing.
  bool dead();
  void crash();
  void undo(const Change& change);
  std::string pathOfDescriptor(int fd) const;
  static std::optional<std::filesystem::file_time_type> timeOf(const std::string& path);

  std::size_t crashAfter_;
  Mode mode_;
  std::size_t count_ = 0;
  bool crashed_ = false;
  std::map<int, std::string> paths_;  // real paths of open descriptors
  std::vector<Change> changes_;
};

}  // namespace zorvik::testing
