#include "platform/file_owner.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace zorvik {

// Read from /etc/passwd rather than through the C library's user lookup,
// which a statically linked program cannot use.
std::string userNameOf(std::uint32_t user) {
  std::ifstream passwd("/etc/passwd");
  std::string line;
  while (std::getline(passwd, line)) {
    std::size_t first = line.find(':');
    std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    std::size_t third = second == std::string::npos ? second : line.find(':', second + 1);
    if (third == std::string::npos) continue;
    if (line.substr(second + 1, third - second - 1) == std::to_string(user)) return line.substr(0, first);
  }
  return "";
}

std::optional<FileOwner> ownerOf(const std::string& path) {
  struct stat entry{};
  if (::stat(path.c_str(), &entry) != 0) return std::nullopt;
  return FileOwner{static_cast<std::uint32_t>(entry.st_uid), userNameOf(static_cast<std::uint32_t>(entry.st_uid)),
                   static_cast<std::uint32_t>(entry.st_mode & 07777)};
}

std::string ownershipText(const std::string& path) {
  std::optional<FileOwner> owner = ownerOf(path);
  if (!owner) return "";
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(owner->mode));
  std::string user = std::to_string(owner->user);
  return "owner " + (owner->userName.empty() ? "" : owner->userName + ", ") + "uid " + user + ", mode " +
         mode;
}

std::optional<std::uint32_t> effectiveUser() { return static_cast<std::uint32_t>(::geteuid()); }

}  // namespace zorvik
