#include "commands/temporary_folder.h"

#include <cstdlib>
#include <filesystem>
#include <random>

#include "gamefiles/tool_failure.h"
#include "platform/platform_conventions.h"

namespace zorvik::tools {

namespace {

// Where temporary folders go: the directory the environment names (TMPDIR
// on POSIX systems, TMP or TEMP on Windows), else the system's own.
std::filesystem::path temporaryBase() {
  const char* chosen = nullptr;
  const char* variable = kTemporaryDirectoryVariable;
  chosen = std::getenv(variable);
#ifdef _WIN32
  if (chosen == nullptr || *chosen == '\0') chosen = std::getenv(variable = "TEMP");
#endif
  bool named = chosen != nullptr && *chosen != '\0';
  std::error_code error;
  std::filesystem::path base = named ? std::filesystem::path(chosen) : std::filesystem::temp_directory_path(error);
  if (!named && error) throw ToolFailure("no temporary directory: " + error.message());
  if (!std::filesystem::is_directory(base, error)) {
    throw ToolFailure(base.string() + " (the temporary directory" + (named ? ", from " + std::string(variable) : "") +
                      "): " + (error ? error.message() : std::string("not a directory")));
  }
  return base;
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
