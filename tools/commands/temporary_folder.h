#pragma once

#include <string>

namespace zorvik::tools {

// The environment variable that names the temporary directory.
#ifdef _WIN32
inline constexpr const char* kTemporaryDirectoryVariable = "TMP";
#else
inline constexpr const char* kTemporaryDirectoryVariable = "TMPDIR";
#endif

// A folder of its own (only this user may enter it) under the temporary
// directory, removed with everything in it when this goes. Only what the
// tool itself put there is in it.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(const std::string& purpose);
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  ~TemporaryFolder();

  // Ends in a separator.
  const std::string& path() const { return path_; }
  // A new subfolder; its path ends in a separator.
  std::string subfolder(const std::string& name) const;

 private:
  std::string path_;
};

}  // namespace zorvik::tools
