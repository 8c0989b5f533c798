#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"
#include "platform/system_calls.h"

namespace zorvik {

// Files by name within a directory, as the run sees them. Names ignore letter
// case, because Linux hosts often write their files in lower case: NAME stands
// for DIR/NAME if that exists, else for the first entry of DIR (in byte order)
// equal to NAME ignoring ASCII case, else for a new DIR/NAME. directory is ""
// (the current directory) or ends in a separator.
//
// The exact name is simply opened; a directory is listed only when a name is
// not there as written, at most once per FileSystem, and the listing is kept
// up to date with the entries that this FileSystem creates, removes and
// renames itself.
class FileSystem {
 public:
  explicit FileSystem(SystemCalls& system) : system_(system) {}

  // Opens for reading and writing, creating a missing file with size 0. An
  // open refused for lack of rights is retried write-only, then read-only.
  File open(const std::string& directory, std::string_view name);
  // The same, but a missing file stays missing and gives no File.
  std::optional<File> openExisting(const std::string& directory, std::string_view name);
  // The entry of directory that stands for name, if there is one.
  std::optional<std::string> entryFor(const std::string& directory, std::string_view name);
  // entry is the name of an existing entry as it stands in directory.
  void remove(const std::string& directory, const std::string& entry);
  void rename(const std::string& directory, const std::string& fromEntry, const std::string& toEntry);

  // The entry by its exact name, nothing looked up: for files whose name the
  // program wrote itself. A missing one is created when create is set and
  // otherwise gives no File.
  std::optional<File> openEntry(const std::string& directory, const std::string& entry, bool create);
  // As remove and rename, but an entry that is not there is no failure: the
  // result says whether it was.
  bool removeIfPresent(const std::string& directory, const std::string& entry);
  bool renameIfPresent(const std::string& directory, const std::string& fromEntry, const std::string& toEntry);
  // When the entry was last modified, in nanoseconds of the system's clock.
  std::int64_t modificationTime(const std::string& directory, const std::string& entry);

  // Every change made through this FileSystem from now on is told first.
  void setObserver(ChangeObserver* observer) { observer_ = observer; }
  SystemCalls& system() { return system_; }

 private:
  enum class Create { no, yes };
  // Returns nothing when the file is missing and create is no.
  std::optional<File> openPath(const std::string& directory, const std::string& entry, Create create);
  void renameEntry(const std::string& directory, const std::string& fromEntry, const std::string& toEntry,
                   SystemCalls::Result renamed);
  const std::vector<std::string>& listing(const std::string& directory, const std::string& forPath);
  std::optional<std::string> caseVariant(const std::string& directory, std::string_view name,
                                         const std::string& forPath);
  void noteCreated(const std::string& directory, const std::string& entry);
  void noteRemoved(const std::string& directory, const std::string& entry);

  SystemCalls& system_;
  ChangeObserver* observer_ = nullptr;
  std::map<std::string, std::vector<std::string>, std::less<>> listings_;
};

}  // namespace zorvik
