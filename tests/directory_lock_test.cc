// The lock of the game directory: a second run keeps out, and a run lets go
// of it at its end.
#include <algorithm>
#include <memory>

#include "platform/native_process.h"
#include "support/foundation_helpers.h"
#include "support/game_test.h"

namespace zorvik::testing {
namespace {

constexpr std::string_view kStartLine = "\n Executing Zorvik!  Parity check: ";

class DirectoryLockTest : public GameTest {};

TEST_F(DirectoryLockTest, TurnOnAGameThatAnotherRunHoldsIsFailureSeventyAndChangesNothing) {
  placeStadiumOrder();
  game.writeAll();
  // Another run's hold on the game, through a system-call layer of its own.
  std::unique_ptr<SystemCalls> other = native::systemCalls();
  SystemCalls::Result held = other->lockDirectory(gameDirectory);
  ASSERT_TRUE(held.ok()) << other->describe(held.error);
  auto before = snapshotOf(gameDirectory);

  EXPECT_EQ(runTurn(), std::string(kStartLine) + " Error nr.  70 \n");

  EXPECT_NE(diagnostics.text().find("another run of zorvik"), std::string::npos) << diagnostics.text();
  EXPECT_EQ(snapshotOf(gameDirectory), before);

  ASSERT_TRUE(other->unlock(static_cast<int>(held.value)).ok());
  auto namesBefore = namesIn(gameDirectory);
  EXPECT_EQ(runTurn(), std::string(kStartLine) + "ok.\n\n");
  // Let go at the end of the run: another hold is possible again, and the
  // lock left nothing behind in the directory.
  SystemCalls::Result again = other->lockDirectory(gameDirectory);
  EXPECT_TRUE(again.ok()) << other->describe(again.error);
  if (again.ok()) other->unlock(static_cast<int>(again.value));
  auto expected = namesBefore;
  expected.insert(expected.end(), {"MESS.TMP", "MESSPNT.TMP", "ZORVIK.LOG"});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(namesIn(gameDirectory), expected);
}

}  // namespace
}  // namespace zorvik::testing
