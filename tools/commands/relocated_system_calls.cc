#include "commands/relocated_system_calls.h"

#include <filesystem>

namespace zorvik::tools {

std::string RelocatedSystemCalls::inside(const std::string& path) const {
  if (path.empty()) return directory_;
  if (std::filesystem::path(path).is_absolute()) return path;
  return directory_ + path;
}

}  // namespace zorvik::tools
