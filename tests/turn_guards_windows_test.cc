// What keeps a turn from doing harm on Windows: a second process on a game
// that a run holds, and a device in place of a game file.
#include <memory>

#include "platform/file_system.h"
#include "platform/native_process.h"
#include "platform/run_failure.h"
#include "support/foundation_helpers.h"
#include "support/game_test.h"
#include "support/program_runner_windows.h"

namespace zorvik::testing {
namespace {

constexpr std::string_view kStartLine = "\n Executing Zorvik!  Parity check: ";

class TurnGuardsOnWindowsTest : public GameTest {};

TEST_F(TurnGuardsOnWindowsTest, SecondProcessOnAGameThatARunHoldsEndsWithFailureSeventy) {
  placeStadiumOrder();
  game.writeAll();
  std::unique_ptr<SystemCalls> first = native::systemCalls();
  SystemCalls::Result held = first->lockDirectory(gameDirectory);
  ASSERT_TRUE(held.ok()) << first->describe(held.error);
  auto before = snapshotOf(gameDirectory);

  Finished second = runProgram({gameDirectory}, root);

  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.out, onConsole(std::string(kStartLine) + " Error nr.  70 \n"));
  EXPECT_EQ(snapshotOf(gameDirectory), before);
  first->unlock(static_cast<int>(held.value));
  EXPECT_EQ(runProgram({gameDirectory}, root).out, onConsole(std::string(kStartLine) + "ok.\n\n"));
  EXPECT_EQ(gamekit::readBuildingTable(pathOf("ZORVIK.DAT")).entry(67), 1);
}

// A device name stands for the device in every directory of Windows: opened
// as a file, it would read as empty and swallow what is written.
TEST_F(TurnGuardsOnWindowsTest, DeviceInPlaceOfAFileIsFailureSeventyFive) {
  FileSystem files(system);
  std::string said;
  try {
    files.open(gameDirectory, "NUL");
  } catch (const RunFailure& failure) {
    said = std::to_string(failure.number()) + " " + failure.what();
  }
  EXPECT_EQ(said, "75 cannot open " + pathOf("NUL") + ": it is not a regular file");
  EXPECT_TRUE(namesIn(gameDirectory).empty());
}

}  // namespace
}  // namespace zorvik::testing
