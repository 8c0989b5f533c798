// A turn happens completely or not at all: every file operation of a busy
// turn fails in turn, and whatever the run then does, the game ends up either
// as one whole turn leaves it or as it was before.
#include <cerrno>
#include <filesystem>

#include "platform/failure_numbers.h"
#include "platform/testing/crashing_system_calls.h"
#include "run/run_driver.h"
#include "journal/change_journal.h"
#include "support/busy_game.h"
#include "support/foundation_helpers.h"
#include "support/game_test.h"

namespace zorvik::testing {
namespace {

constexpr std::string_view kJournalStays = "ZORVIK.JNL stays";
constexpr std::string_view kUnfinishedStays = "the unfinished ZORVIK.JN~ goes with the next run";
constexpr std::string_view kCompleteAnyway = "the turn itself is complete";
constexpr std::string_view kRecovered = "an earlier run was cut off in the middle of a turn";

struct Outcome {
  std::string console;
  std::string diagnostics;
};

class TurnRollbackTest : public GameTest {
 protected:
  // The busy game, written once; every run starts from a copy of it.
  void writePristine(bool lowerCase) {
    game.lowerCaseHostFiles = lowerCase;
    writeBusyGame(game, currentDirectory);
    std::filesystem::create_directory(root + "pristine");
    // A folder to copy is named without its final separator, which the
    // Windows runtime cannot take there.
    std::filesystem::copy(std::filesystem::path(gameDirectory).parent_path(), root + "pristine/game",
                          std::filesystem::copy_options::recursive);
    std::filesystem::copy(std::filesystem::path(currentDirectory).parent_path(), root + "pristine/cwd",
                          std::filesystem::copy_options::recursive);
    original = both();
  }

  void restorePristine() {
    for (const auto& [from, to] : {std::pair{root + "pristine/game", gameDirectory},
                                   std::pair{root + "pristine/cwd", currentDirectory}}) {
      std::filesystem::remove_all(to);
      std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
    }
  }

  DirectoryBytes both() const { return snapshotOfBoth(gameDirectory, currentDirectory); }

  // One turn through system, with the busy game's random draws.
  Outcome turnWith(FaultInjectingSystemCalls& calls) {
    calls.setCurrentDirectory(currentDirectory);
    CapturedConsole screen;
    CapturedConsole said;
    ScriptedRandom draws;
    draws.draws.assign(std::begin(kBusyDraws), std::end(kBusyDraws));
    PlatformServices services{calls, screen, said, clock, draws};
    EXPECT_EQ(zorvik::runTurn(services, gameDirectory), 0);
    return {screen.text(), said.text()};
  }

  // Fails call k of the busy turn with each error, once and from k on, and
  // checks what every run leaves. Returns the number of runs.
  int sweep(std::size_t calls, const Outcome& whole, const DirectoryBytes& afterTurn);

  DirectoryBytes original;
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
          EXPECT_EQ(differences(both(), afterTurn), "");
          continue;
        }
        std::string number = std::to_string(failure::numberForErrno(error));
        bool shown = outcome.console.ends_with(" Error nr.  " + number + " \n") ||
                     outcome.console.ends_with(" Error nr.  75 \n");
        EXPECT_TRUE(shown);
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
  DirectoryBytes afterTurn = both();
  ASSERT_NE(afterTurn, original);
  ASSERT_FALSE(afterTurn.contains("game/ZORVIK.JNL"));
  std::size_t calls = clean.calls().size();

  int runs = sweep(calls, whole, afterTurn);

  std::printf("fault sweep (%s): K = %zu calls, %d runs\n", GetParam() ? "lower case" : "capitals", calls, runs);
}

INSTANTIATE_TEST_SUITE_P(Names, TurnRollbackSweepTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& name) { return name.param ? "LowerCase" : "Capitals"; });

// --- a run killed half-way ------------------------------------------------

using CrashMode = CrashingSystemCalls::Mode;

class TurnCrashTest : public TurnRollbackTest, public ::testing::WithParamInterface<bool> {};

// The machine stops after each call of the busy turn in turn, in each of the
// ways a disk can be left; the next run then starts on what is there. Until
// the journal is removed, that run puts the game back and plays the turn, so
// the game ends as after one turn; after it, the crashed turn stands and the
// next run plays a second one.
TEST_P(TurnCrashTest, NextRunAfterACrashAnywhereEndsAsOneWholeTurn) {
  writePristine(GetParam());
  CrashingSystemCalls counting(SIZE_MAX, CrashMode::stopDead);
  Outcome whole = turnWith(counting);
  ASSERT_TRUE(whole.diagnostics.empty()) << whole.diagnostics;
  const DirectoryBytes oneTurn = both();
  FaultInjectingSystemCalls again;
  turnWith(again);
  const DirectoryBytes twoTurns = both();
  const std::size_t calls = counting.callsMade();

  int runs = 0;
  for (std::size_t k = 1; k < calls; ++k) {
    for (CrashMode mode : {CrashMode::stopDead, CrashMode::loseUnsynced, CrashMode::tearUnsynced}) {
      SCOPED_TRACE("crash after call " + std::to_string(k) + ", mode " + std::to_string(static_cast<int>(mode)));
      restorePristine();
      CrashingSystemCalls crashing(k, mode);
      turnWith(crashing);
      ASSERT_TRUE(crashing.crashed());
      DirectoryBytes left = both();
      bool journalLeft = left.contains("game/ZORVIK.JNL");
      left.erase("game/ZORVIK.JN~");  // a journal cut off while it was made: harmless
      bool turnStands = !journalLeft && differences(left, oneTurn).empty();
      if (!journalLeft && !turnStands) {
        EXPECT_EQ(differences(left, original), "") << "without a journal the game is as before or as after";
      }

      FaultInjectingSystemCalls clean;
      Outcome next = turnWith(clean);
      ++runs;
      EXPECT_EQ(next.diagnostics.find(kRecovered) != std::string::npos, journalLeft) << next.diagnostics;
      EXPECT_EQ(differences(both(), turnStands ? twoTurns : oneTurn), "") << next.diagnostics;
    }
  }
  std::printf("crash test (%s): %zu calls, %d crashed runs, each followed by a normal run\n",
              GetParam() ? "lower case" : "capitals", calls, runs);
}

INSTANTIATE_TEST_SUITE_P(Names, TurnCrashTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& name) {
                           return name.param ? "LowerCase" : "Capitals";
                         });

}  // namespace
}  // namespace zorvik::testing
