#include "support/temporary_bases.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace zorvik::testing {

namespace {

namespace fs = std::filesystem;

#ifndef _WIN32
bool memoryFolderUsable() {
  const char* off = std::getenv("ZORVIK_TEST_NO_SHM");
  if (off != nullptr && off[0] != '\0') return false;
  std::error_code error;
  if (!fs::is_directory("/dev/shm", error) || ::access("/dev/shm", W_OK | X_OK) != 0) return false;
  fs::space_info space = fs::space("/dev/shm", error);
  return !error && space.available >= kTestSpaceNeeded;
}
#endif

void addOnce(std::vector<fs::path>& bases, const fs::path& base) {
  if (!base.empty() && std::find(bases.begin(), bases.end(), base) == bases.end()) bases.push_back(base);
}

}  // namespace

std::vector<fs::path> temporaryBases() {
  std::vector<fs::path> bases;
#ifndef _WIN32
  if (memoryFolderUsable()) addOnce(bases, "/dev/shm");
#endif
  std::error_code error;
  addOnce(bases, fs::temp_directory_path(error));  // TMPDIR where it names a folder
#ifndef _WIN32
  addOnce(bases, "/tmp");
#endif
  return bases;
}

}  // namespace zorvik::testing
