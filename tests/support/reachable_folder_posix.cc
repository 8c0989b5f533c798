#include "support/reachable_folder_posix.h"

#include <sys/stat.h>

#include <cstdlib>
#include <system_error>
#include <vector>

#include "support/temporary_bases.h"

namespace zorvik::testing {

namespace fs = std::filesystem;

bool searchableByOthers(const fs::path& folder) {
  std::error_code error;
  fs::path real = fs::canonical(folder, error);
  if (error) return false;
  fs::path walked;
  for (const fs::path& part : real) {
    walked /= part;
    struct stat status {};
    if (::stat(walked.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || (status.st_mode & S_IXOTH) == 0) return false;
  }
  return true;
}

ReachableFolder::ReachableFolder() {
  std::vector<fs::path> bases = temporaryBases();
  for (const char* base : {"/var/tmp", "/tmp", "/"}) bases.emplace_back(base);
  for (const fs::path& base : bases) {
    if (!searchableByOthers(base)) continue;
    std::string pattern = (base / "zorvik-as-user-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) continue;
    path_ = pattern + "/";
    fs::permissions(path_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    return;
  }
}

ReachableFolder::~ReachableFolder() {
  std::error_code ignored;
  if (!path_.empty()) fs::remove_all(path_, ignored);
}

}  // namespace zorvik::testing
