#include "commands/temporary_folder.h"

#include <filesystem>
#include <random>

#include "gamefiles/tool_failure.h"
#include "platform/platform_conventions.h"

namespace zorvik::tools {

TemporaryFolder::TemporaryFolder(const std::string& purpose) {
  std::error_code error;
  std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error) throw ToolFailure("no temporary directory: " + error.message());
  std::random_device seed;
  std::mt19937_64 names(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path candidate = base / (purpose + "-" + std::to_string(names() % 1000000000));
    // create_directory makes it only when nobody else has: this one is ours.
    if (std::filesystem::create_directory(candidate, error)) {
      path_ = withSeparator(candidate.string());
      return;
    }
    if (error) throw ToolFailure(candidate.string() + ": cannot create: " + error.message());
  }
  throw ToolFailure(base.string() + ": found no free name for a temporary folder");
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TemporaryFolder::subfolder(const std::string& name) const {
  std::string path = path_ + name;
  std::error_code error;
  if (!std::filesystem::create_directory(path, error)) {
    throw ToolFailure(path + ": cannot create: " + (error ? error.message() : "it exists"));
  }
  return withSeparator(path);
}

}  // namespace zorvik::tools
