#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/file.h"
#include "platform/system_calls.h"

namespace zorvik {

// Files by name within a directory, as the run sees them. Names ignore letter
// case, because Linux hosts often write their files in lower case: NAME stands
// for DIR/NAME if that exists, else for the first entry of DIR (in byte order)
// equal to NAME ignoring ASCII case, else for a new DIR/NAME. directory is ""
// (the current directory) or ends in '/'.
class FileSystem {
 public:
  explicit FileSystem(SystemCalls& system) : system_(system) {}

  // Opens for reading and writing, creating a missing file with size 0. An
  // open refused for lack of rights is retried write-only, then read-only.
  File open(const std::string& directory, std::string_view name);
  // The same, but a missing file stays missing and gives no File.
  std::optional<File> openExisting(const std::string& directory, std::string_view name);
  void remove(const std::string& directory, std::string_view name);
  // Renames onto the entry that stands for to, replacing it.
  void rename(const std::string& directory, std::string_view from, std::string_view to);

 private:
  struct Entry {
    std::string path;
    bool exists;
  };
  Entry locate(const std::string& directory, std::string_view name);
  File openEntry(const Entry& entry);

  SystemCalls& system_;
};

}  // namespace zorvik
