#include "commands/temporary_folder.h"

#include <cstdlib>
#include <filesystem>
#include <random>

#include "gamefiles/tool_failure.h"
#include "platform/platform_conventions.h"

namespace zorvik::tools {

namespace {

// Where temporary folders go: TMPDIR where it is set, as on every POSIX
// system, else the system's own choice.
std::filesystem::path temporaryBase() {
#ifndef _WIN32
  const char* chosen = std::getenv("TMPDIR");
  std::filesystem::path base = chosen != nullptr && *chosen != '\0' ? chosen : "/tmp";
  std::error_code error;
  if (!std::filesystem::is_directory(base, error)) {
    throw ToolFailure(base.string() + " (the temporary directory" +
                      std::string(chosen != nullptr && *chosen != '\0' ? ", from TMPDIR" : "") +
                      "): " + (error ? error.message() : std::string("not a directory")));
  }
  return base;
#else
  std::error_code error;
  std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error) throw ToolFailure("no usable temporary directory (TMP, TEMP): " + error.message());
  return base;
#endif
}

}  // namespace

TemporaryFolder::TemporaryFolder(const std::string& purpose) {
  std::filesystem::path base = temporaryBase();
  std::random_device seed;
  std::mt19937_64 names(seed());
  std::error_code error;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path candidate = base / (purpose + "-" + std::to_string(names() % 1000000000));
    // create_directory makes it only when nobody else has: this one is ours.
    if (std::filesystem::create_directory(candidate, error)) {
      path_ = withSeparator(candidate.string());
      // Copies of a game are for this user alone, before anything is in it.
      std::filesystem::permissions(candidate, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace,
                                   error);
      if (error) {
        std::string why = error.message();
        std::filesystem::remove(candidate, error);
        throw ToolFailure(candidate.string() + ": cannot make it private: " + why);
      }
      return;
    }
    if (error) throw ToolFailure(candidate.string() + ": cannot create: " + error.message());
  }
  throw ToolFailure(base.string() + ": found no free name for a temporary folder");
}

TemporaryFolder::~TemporaryFolder() {
  if (path_.empty()) return;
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
