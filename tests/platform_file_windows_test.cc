// Files on Windows: what another program's open of a file does to the run.
#include <windows.h>

#include "platform/file_system.h"
#include "platform/run_failure.h"
#include "support/game_test.h"

namespace zorvik::testing {
namespace {

class WindowsFileTest : public GameTest {};

TEST_F(WindowsFileTest, FileAnotherProgramHoldsWithoutSharingIsFailureSeventy) {
  gamekit::writeBytes(pathOf("PDATA.HST"), {1, 2, 3});
  const std::string narrow = pathOf("PDATA.HST");
  const std::wstring path(narrow.begin(), narrow.end());
  HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  FileSystem files(system);

  int number = 0;
  try {
    files.open(gameDirectory, "PDATA.HST");
  } catch (const RunFailure& failure) {
    number = failure.number();
  }

  EXPECT_EQ(number, 70);
  EXPECT_EQ(system.touched(Operation::open).size(), 1u) << "a file in use is not retried with less access";
  CloseHandle(held);
  EXPECT_EQ(files.open(gameDirectory, "PDATA.HST").size(), 3);
}

}  // namespace
}  // namespace zorvik::testing
