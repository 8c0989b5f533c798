// A turn happens completely or not at all: every file operation of a busy
// turn fails in turn, and whatever the run then does, the game ends up either
// as one whole turn leaves it or as it was before.
#include <cerrno>
#include <filesystem>

#include "platform/failure_numbers.h"
#include "support/foundation_helpers.h"
#include "support/pristine_game.h"

namespace zorvik::testing {
namespace {

constexpr std::string_view kJournalStays = "ZORVIK.JNL stays";
constexpr std::string_view kUnfinishedStays = "the unfinished ZORVIK.JN~ goes with the next run";
constexpr std::string_view kCompleteAnyway = "the turn itself is complete";
constexpr std::string_view kRecovered = "an earlier run was cut off in the middle of a turn";

using Outcome = RunOutcome;

class TurnRollbackTest : public PristineGameTest {
 protected:
  void writePristine(bool lowerCase) {
    game.lowerCaseHostFiles = lowerCase;
    PristineGameTest::writePristine([&] { writeBusyGame(game, currentDirectory); });
  }

  // Fails call k of the busy turn with each error, once and from k on, and
  // checks what every run leaves. Returns the number of runs.
  int sweep(std::size_t calls, const Outcome& whole, const DirectoryBytes& afterTurn);
};

int TurnRollbackTest::sweep(std::size_t calls, const Outcome& whole, const DirectoryBytes& afterTurn) {
  int runs = 0;
  for (std::size_t k = 1; k <= calls; ++k) {
    for (int error : {ENOSPC, EIO, EACCES}) {
      for (bool persistent : {false, true}) {
        restorePristine();
        FaultInjectingSystemCalls faulty;
        faulty.failCall(k, error, persistent);
        Outcome outcome = turnWith(faulty);
        ++runs;
        const auto& call = faulty.calls()[k - 1];
        SCOPED_TRACE("call " + std::to_string(k) + " (" + call.path + "), errno " + std::to_string(error) +
                     (persistent ? " from then on" : " once") + "\n" + outcome.console + outcome.diagnostics);

        if (outcome.console == whole.console) {
          // The rights fallback, or an unlock after the end, took the fault.
          EXPECT_TRUE(outcome.turn.completed());
          EXPECT_EQ(differences(both(), afterTurn), "");
          continue;
        }
        std::string number = std::to_string(failure::numberForErrno(error));
        bool shown = outcome.console.ends_with(" Error nr.  " + number + " \n") ||
                     outcome.console.ends_with(" Error nr.  75 \n");
        EXPECT_TRUE(shown);
        // What the tools read of the run is what its console shows.
        EXPECT_EQ(outcome.turn.end, TurnEnd::failed);
        EXPECT_TRUE(outcome.console.ends_with(" Error nr.  " + std::to_string(outcome.turn.failureNumber) + " \n"));
        EXPECT_FALSE(outcome.turn.failure.empty());
        if (outcome.diagnostics.find(kCompleteAnyway) != std::string::npos) {
          EXPECT_EQ(differences(both(), afterTurn), "");
          continue;
        }
        if (outcome.diagnostics.find(kUnfinishedStays) != std::string::npos) {
          DirectoryBytes left = both();
          left.erase("game/ZORVIK.JN~");
          EXPECT_EQ(differences(left, original), "");
          FaultInjectingSystemCalls clean;
          EXPECT_EQ(turnWith(clean).console, whole.console);
          EXPECT_EQ(differences(both(), afterTurn), "");
          continue;
        }
        if (outcome.diagnostics.find(kJournalStays) == std::string::npos) {
          EXPECT_EQ(differences(both(), original), "");
          continue;
        }
        // The undo failed too: the next run puts the game back, then plays
        // the turn as if nothing had happened.
        EXPECT_TRUE(std::filesystem::exists(gameDirectory + "ZORVIK.JNL"));
        FaultInjectingSystemCalls clean;
        Outcome next = turnWith(clean);
        EXPECT_NE(next.diagnostics.find(kRecovered), std::string::npos) << next.diagnostics;
        EXPECT_EQ(next.console, whole.console);
        EXPECT_EQ(differences(both(), afterTurn), "");
      }
    }
  }
  return runs;
}


class TurnRollbackSweepTest : public TurnRollbackTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TurnRollbackSweepTest, EveryFailingCallLeavesTheWholeTurnOrNothing) {
  writePristine(GetParam());
  FaultInjectingSystemCalls clean;
  Outcome whole = turnWith(clean);
  ASSERT_TRUE(whole.diagnostics.empty()) << whole.diagnostics;
  // Two constructions, two reports, the configuration in two, cloaking, jump.
  ASSERT_EQ(outbox().size(), 2u + 8u);
  EXPECT_TRUE(whole.turn.completed());
  EXPECT_EQ(whole.turn.messages, 8);
  DirectoryBytes afterTurn = both();
  ASSERT_NE(afterTurn, original);
  ASSERT_FALSE(afterTurn.contains("game/ZORVIK.JNL"));
  std::size_t calls = clean.calls().size();

  int runs = sweep(calls, whole, afterTurn);

  std::printf("fault sweep (%s): K = %zu calls, %d runs\n", GetParam() ? "lower case" : "capitals", calls, runs);
}

INSTANTIATE_TEST_SUITE_P(Names, TurnRollbackSweepTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& name) { return name.param ? "LowerCase" : "Capitals"; });

}  // namespace
}  // namespace zorvik::testing
