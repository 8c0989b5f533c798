#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "platform/forwarding_system_calls.h"

namespace zorvik::tools {

// What a turn without its commit would leave on the disk, taken from its
// file system while it still holds the game's lock: for each file it changed
// or made, what the commit would keep of its bytes and what it would write
// over them; and each entry it would remove. Directories are as the run
// named them. Only the new bytes are copied: what is kept is read from the
// disk, where it still is.
class HeldFiles {
 public:
  // Nothing held: the disk as it is.
  HeldFiles() = default;
  explicit HeldFiles(const FileSystem::HeldChanges& changes);

  struct Held {
    std::string path;  // on the disk, where kept bytes are read
    bool removed = false;
    bool made = false;  // not on the disk before the commit
    std::int64_t keptEnd = 0;
    std::vector<std::pair<std::int64_t, std::vector<std::uint8_t>>> writes;
    std::int64_t size = 0;
  };
  // The file held for entry of directory, if the turn changed it.
  const Held* find(const std::string& directory, std::string_view entry) const;
  // Every entry of directory that the turn changed, made or removed.
  std::vector<std::pair<std::string, const Held*>> in(const std::string& directory) const;
  // Every directory that holds such an entry.
  std::vector<std::string> directories() const;

 private:
  // By directory, then by the entry's name (folded where names ignore case).
  std::map<std::pair<std::string, std::string>, std::pair<std::string, Held>> files_;
};

// The game and the current directory as the turn would leave them: a system
// that reads the held files where the turn changed them and the disk
// elsewhere, and refuses every change. Each place is a directory as the
// tools name it ("" or ending in a separator) and the directories the run
// named it by.
class HeldGameView : public ForwardingSystemCalls {
 public:
  struct Place {
    std::string directory;
    std::vector<std::string> runDirectories;
  };
  HeldGameView(SystemCalls& disk, const HeldFiles& held, std::vector<Place> places);
  HeldGameView(const HeldGameView&) = delete;
  HeldGameView& operator=(const HeldGameView&) = delete;
  ~HeldGameView() override;

  // Whether path reads from the held files rather than from the disk.
  bool holds(const std::string& path) const { return heldAt(path) != nullptr; }

  Result open(const std::string& path, OpenAccess access, bool create) override;
  Status status(int fd) override;
  Result readAt(int fd, std::uint8_t* buffer, std::size_t count, std::int64_t offset) override;
  Result close(int fd) override;
  Result listDirectory(const std::string& directory, std::vector<std::string>& names) override;
  Result modificationTime(const std::string& path) override;
  Result isSymbolicLink(const std::string& path) override;
  Result writeAt(int, const std::uint8_t*, std::size_t, std::int64_t) override;
  Result truncate(int, std::int64_t) override;
  Result remove(const std::string&) override;
  Result rename(const std::string&, const std::string&) override;

 private:
  struct Open {
    const HeldFiles::Held* file;
    int disk = -1;  // the file on the disk, for the kept bytes, once read
  };
  // The held file that path stands for, if the turn changed it.
  const HeldFiles::Held* heldAt(const std::string& path) const;
  const Place* placeOf(const std::string& directory) const;

  const HeldFiles& held_;
  std::vector<Place> places_;
  std::map<int, Open> open_;
  int nextDescriptor_ = 1 << 30;
};

}  // namespace zorvik::tools
