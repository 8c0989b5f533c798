#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zorvik {

// Who owns a file and what its mode allows, where the system keeps such
// things: for a refused write, the host needs to know who may write.
struct FileOwner {
  std::uint32_t user = 0;
  std::string userName;  // "" when the user database does not know it
  std::uint32_t mode = 0;  // the permission bits, e.g. 0644
};

// The owner of path (links followed); nullopt where it cannot be told.
std::optional<FileOwner> ownerOf(const std::string& path);

// "owner root, uid 0, mode 0644", or "" where it cannot be told.
std::string ownershipText(const std::string& path);

// " (owner root, uid 0, mode 0644)", as a refusal's cause ends, or "".
inline std::string ownershipNote(const std::string& path) {
  std::string owner = ownershipText(path);
  return owner.empty() ? owner : " (" + owner + ")";
}

// The user this process acts as; nullopt where users own no files.
std::optional<std::uint32_t> effectiveUser();

// The name of user in the user database, or "".
std::string userNameOf(std::uint32_t user);

}  // namespace zorvik
