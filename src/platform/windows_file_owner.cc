#include "platform/file_owner.h"

namespace zorvik {

// Windows keeps access in lists rather than in an owner and mode bits; what
// a refusal means there is told by the system's own words.
std::optional<FileOwner> ownerOf(const std::string&) { return std::nullopt; }
std::string ownershipText(const std::string&) { return ""; }
std::optional<std::uint32_t> effectiveUser() { return std::nullopt; }
std::string userNameOf(std::uint32_t) { return ""; }

}  // namespace zorvik
