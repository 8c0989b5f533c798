// What keeps a turn from doing harm before it starts: one run at a time on a
// game, no tail that is too long. (Special files in place of game files and
// a second process depend on the platform: turn_guards_posix_test.cc and
// turn_guards_windows_test.cc.)
#include <memory>

#include "platform/native_process.h"
#include "run/run_driver.h"
#include "support/foundation_helpers.h"
#include "support/game_test.h"

namespace zorvik::testing {
namespace {

constexpr std::string_view kStartLine = "\n Executing Zorvik!  Parity check: ";

class TurnGuardsTest : public GameTest {};

TEST_F(TurnGuardsTest, GameThatAnotherRunHoldsIsFailureSeventyAndStaysAsItWas) {
  placeStadiumOrder();
  game.writeAll();
  std::unique_ptr<SystemCalls> other = native::systemCalls();
  SystemCalls::Result held = other->lockDirectory(gameDirectory);
  ASSERT_TRUE(held.ok());
  auto before = snapshotOf(gameDirectory);  // with the holder's lock file, where the platform has one

  EXPECT_EQ(runTurn(), std::string(kStartLine) + " Error nr.  70 \n");

  EXPECT_EQ(snapshotOf(gameDirectory), before);
  EXPECT_NE(diagnostics.text().find("another run of zorvik is at work on this game"), std::string::npos)
      << diagnostics.text();
  other->unlock(static_cast<int>(held.value));
  EXPECT_EQ(runTurn(), std::string(kStartLine) + "ok.\n\n") << "the lock goes with its holder";
}

TEST_F(TurnGuardsTest, TailLongerThanATextIsFailureFiveBeforeAnyFileIsOpened) {
  game.writeAll();
  std::string tail = gameDirectory + std::string(32767, ' ');  // fine once trimmed, but too long as a text

  EXPECT_EQ(runTurnWithTail(tail), std::string(kStartLine) + " Error nr.  5 \n");

  EXPECT_TRUE(system.calls().empty());
  EXPECT_EQ(runTurnWithTail(gameDirectory + std::string(32767 - gameDirectory.size(), ' ')),
            std::string(kStartLine) + "ok.\n\n")
      << "32767 bytes are still a text";
}

}  // namespace
}  // namespace zorvik::testing
