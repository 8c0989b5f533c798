#pragma once

#include <filesystem>
#include <string>

namespace zorvik::testing {

// Whether everyone may pass through every folder from the root down to
// folder: a user's home or check.sh's own temporary folder is mode 700.
bool searchableByOthers(const std::filesystem::path& folder);

// A new folder of the test's own that another user can reach, removed with
// it: where the other tests' games go (TMPDIR among them) if others can pass
// into it, else in the first system folder that they can.
class ReachableFolder {
 public:
  ReachableFolder();
  ReachableFolder(const ReachableFolder&) = delete;
  ReachableFolder& operator=(const ReachableFolder&) = delete;
  ~ReachableFolder();

  // Ends in "/"; empty where no folder could be made.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace zorvik::testing
