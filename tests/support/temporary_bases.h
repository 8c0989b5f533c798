#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace zorvik::testing {

// Free space that the tests' games may take at once in one folder: the
// largest, a log of about 220 MB, beside a few others under parallel jobs.
inline constexpr std::uintmax_t kTestSpaceNeeded = std::uintmax_t{512} << 20;

// Where tests make their temporary folders, best first: /dev/shm where it is
// a writable folder with kTestSpaceNeeded free (a turn syncs its files,
// which on a disk costs time that tests need not spend) and
// ZORVIK_TEST_NO_SHM is unset or empty; then TMPDIR, then the system's
// temporary folder.
std::vector<std::filesystem::path> temporaryBases();

}  // namespace zorvik::testing
