#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zorvik::tools {

// A count with its noun, which takes an s unless the count is one:
// "1 byte", "0 bytes", "2 messages".
inline std::string counted(std::int64_t count, std::string_view noun) {
  return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

}  // namespace zorvik::tools
