#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/directory_listing.h"
#include "platform/system_calls.h"

namespace zorvik::tools {

using Bytes = std::vector<std::uint8_t>;

// A game directory seen without changing it: files are found by name in any
// letter case, by the rule by which a turn finds them (the exact name, else
// the first entry in byte order that equals it ignoring case), and opened for
// reading only. Everything read is untrusted: callers ask for bounded ranges, and a
// file that cannot be read is a ToolFailure naming it.
class GameReader {
 public:
  // directory: "" for the current directory, else with or without a final
  // separator.
  GameReader(SystemCalls& system, std::string directory);

  // "" or ending in a separator, as file names are put behind it.
  const std::string& directory() const { return directory_; }
  // How messages name the directory: as given, without a final separator.
  std::string shownDirectory() const;
  SystemCalls& system() { return system_; }

  // Fails unless the directory exists and is one.
  void requireDirectory();
  // The entries of the directory, in the system's order, as listed at the
  // first look; forget() makes the next look list it again.
  const std::vector<std::string>& entries();
  void forget() {
    entries_.reset();
    listing_.reset();
  }
  // Every entry equal to name ignoring letter case, in byte order.
  std::vector<std::string> variantsOf(std::string_view name);

  struct Found {
    std::string entry;  // the name as it stands in the directory
    std::string path;
    EntryKind kind = EntryKind::file;
    std::int64_t size = 0;
  };
  // The entry that a turn would use for name, if there is one.
  std::optional<Found> find(std::string_view name);
  // Like find, but a missing file is a ToolFailure, and so is anything that
  // is not a regular file.
  Found require(std::string_view name, std::string_view whatItIs);

  // Up to length bytes from offset; fewer where the file ends.
  Bytes read(const Found& file, std::int64_t offset, std::int64_t length);
  // The whole file, which must be a regular file of at most limit bytes.
  Bytes readAll(const Found& file, std::int64_t limit);

 private:
  SystemCalls& system_;
  std::string directory_;
  std::optional<std::vector<std::string>> entries_;
  std::optional<DirectoryListing> listing_;  // of entries_, for find
};

}  // namespace zorvik::tools
