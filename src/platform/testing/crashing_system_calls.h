#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/testing/fault_injecting_system_calls.h"

namespace zorvik::testing {

// The power going off in the middle of a run. After call number crashAfter
// of the seam nothing reaches the disk any more: every later call fails with
// EIO and changes nothing, and the disk is left holding what it may hold
// after such a cut.
//
// A change is durable once a sync covers it: the data of a file after a sync
// of that file, the creation, removal or renaming of an entry after a sync of
// its directory. What became of the rest is the survival's choice, made for
// each file and each directory on its own, with draws from its seed:
//   - a file's unsynced writes, cuts and times set: none, all, the first of
//     them in order, any of them in any order, or all with the last write
//     torn (only the start of its bytes written, up to a bound of the
//     disk's 512-byte sectors: a sector is written whole or not at all);
//   - a directory's unsynced entry changes: none, all, or the first of them
//     in order.
// A file's modification time is the one it had after the last of its
// changes that survived. Directories are taken in as the run first names
// them; their subdirectories and anything but plain files are left alone.
enum class UnsyncedData { none, all, prefix, subset, tornLast, mixed /* one of the others for each file */ };
enum class UnsyncedEntries { none, all, prefix };
struct Survival {
  UnsyncedData data = UnsyncedData::none;
  UnsyncedEntries entries = UnsyncedEntries::none;
  std::uint64_t seed = 0;
};

class CrashingSystemCalls : public FaultInjectingSystemCalls {
 public:
  static constexpr std::size_t kSectorSize = 512;
  using Data = UnsyncedData;
  using Entries = UnsyncedEntries;
  using Survival = testing::Survival;
  // The process killed: everything it did stays.
  static constexpr Survival kStopDead{Data::all, Entries::all};
  // Only what was synced stays.
  static constexpr Survival kLoseUnsynced{Data::none, Entries::none};

  CrashingSystemCalls(std::size_t crashAfter, Survival survival) : crashAfter_(crashAfter), survival_(survival) {}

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

  // The sync (of a file or a directory) that is call number call makes
  // nothing durable, as on a disk that lies about its cache: to see that a
  // test notices a sync gone missing.
  void ignoreSyncAt(std::size_t call) { ignoredSyncs_.insert(call); }

  bool crashed() const { return crashed_; }
  // The calls of the seam made so far.
  std::size_t callsMade() const { return count_; }
  // How many unsynced changes there were when the power went: file data,
  // directory entries.
  std::pair<std::size_t, std::size_t> pendingAtCrash() const { return pendingAtCrash_; }

 private:
  using Bytes = std::vector<std::uint8_t>;
  using Time = std::int64_t;  // nanoseconds, as modificationTime gives them

  // A write (bytes at offset), a cut (to offset) or a new modification time.
  struct DataChange {
    enum class Kind { write, cut, time } kind = Kind::write;
    std::int64_t offset = 0;
    Bytes bytes;
    Time timeAfter{};
  };
  // A file, whatever names it goes by.
  struct Node {
    Bytes durable;
    Time durableTime{};
    std::vector<DataChange> pending;
  };
  struct EntryChange {
    enum class Kind { create, remove, rename } kind = Kind::create;
    std::string key;
    std::string name;     // create, rename: the entry's name after the change
    std::string fromKey;  // rename
    std::size_t node = 0;
  };
  struct Entry {
    std::string name;
    std::size_t node = 0;
  };
  struct Directory {
    std::map<std::string, Entry> durable;  // by key (the name, folded where the platform folds)
    std::map<std::string, Entry> current;
    std::vector<EntryChange> pending;
  };
  struct Place {
    std::string directory;  // ends in a separator
    std::string name;
    std::string key;
  };

  // Counts the call; true when it comes after the crash and must do nothing.
  bool dead();
  void crash();
  Place placeOf(const std::string& path) const;
  // The real path of a directory the run names ("" the current one).
  std::string realDirectory(const std::string& directory) const;
  Directory& adopt(const std::string& directory);
  std::size_t newNode(Bytes bytes, Time time);
  Time timeOf(const std::string& path);
  void putTime(const std::string& path, Time time);
  // The node's path now, empty when no entry names it.
  std::string currentPathOf(std::size_t node) const;
  void noteDataChange(int fd, DataChange change);
  // What the node holds once the chosen unsynced changes reached the disk,
  // and its modification time.
  static std::pair<Bytes, Time> survivingData(const Node& node, Data data, std::mt19937_64& draws);

  std::size_t crashAfter_;
  Survival survival_;
  std::size_t count_ = 0;
  std::set<std::size_t> ignoredSyncs_;
  bool crashed_ = false;
  std::pair<std::size_t, std::size_t> pendingAtCrash_{0, 0};
  std::vector<Node> nodes_;
  std::map<std::string, Directory> directories_;
  std::map<int, std::size_t> nodeOfDescriptor_;
};

}  // namespace zorvik::testing
