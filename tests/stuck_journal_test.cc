// A journal that a turn will not undo on its own: one that cannot be
// trusted, or whose files changed since the cut-off run. zrvtool check says
// stop and names the way out; zrvsetup sets the journal aside or undoes it,
// and the game plays again.
#include <cerrno>
#include <filesystem>

#include "commands/check/journal_verdict.h"
#include "platform/testing/crashing_system_calls.h"
#include "run/run_driver.h"
#include "support/busy_game.h"
#include "support/foundation_helpers.h"
#include "platform/native_process.h"
#include "platform/platform_services.h"
#include "support/tool_test.h"

namespace zorvik::testing {
namespace {

using Json = nlohmann::ordered_json;
using Snapshot = std::map<std::string, Bytes>;

class StuckJournalTest : public ToolTest {
 protected:
  void SetUp() override {
    placeStadiumOrder();
    game.writeAll();
    original = snapshotOf(gameDirectory);
  }

  void restore(const Snapshot& snapshot) {
    std::filesystem::remove_all(gameDirectory);
    std::filesystem::create_directory(gameDirectory);
    for (const auto& [name, bytes] : snapshot) gamekit::writeBytes(pathOf(name), bytes);
  }

  void turnWith(FaultInjectingSystemCalls& calls) {
    calls.setCurrentDirectory(currentDirectory);
    CapturedConsole screen;
    CapturedConsole said;
    PlatformServices services{calls, screen, said, clock, random};
    zorvik::runTurn(services, gameDirectory);
  }

  // The game as a crash leaves it just before the turn's journal would go:
  // every change of the turn made, the journal still there.
  void cutOffTurn() {
    CrashingSystemCalls counting(SIZE_MAX, CrashingSystemCalls::kStopDead);
    turnWith(counting);
    for (std::size_t k = counting.callsMade() - 1; k > 0; --k) {
      restore(original);
      CrashingSystemCalls crashing(k, CrashingSystemCalls::kStopDead);
      turnWith(crashing);
      if (exists("ZORVIK.JNL") && bytesOf("PDATA.HST") != original.at("PDATA.HST")) return;
    }
    FAIL() << "no crash leaves a journal";
  }

  // Whether a real turn on the game as it stands gets to its log entry.
  bool realTurnCompletes() {
    std::size_t before = exists("ZORVIK.LOG") ? bytesOf("ZORVIK.LOG").size() : 0;
    runTurn();
    return exists("ZORVIK.LOG") && bytesOf("ZORVIK.LOG").size() > before;
  }

  Json journalRow() {
    Json facts = zrvtool({"check", "--json", dir()}).json();
    for (const Json& file : facts["files"]) {
      if (file["name"] == "ZORVIK.JNL") return file;
    }
    return {};
  }

  Snapshot original;
};

TEST_F(StuckJournalTest, JournalThatCannotBeTrustedIsSetAsideAndTheGamePlaysAgain) {
  cutOffTurn();
  Bytes real = bytesOf("ZORVIK.JNL");
  Bytes flipped = real;
  flipped[real.size() / 2] ^= 0x10;
  struct Case {
    const char* label;
    Bytes journal;
  };
  const std::vector<Case> cases = {
      {"empty", {}},
      {"foreign", patternBytes(100)},
      {"a flipped bit inside an entry", flipped},
  };
  Snapshot cutOff = snapshotOf(gameDirectory);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    restore(cutOff);
    gamekit::writeBytes(pathOf("ZORVIK.JNL"), c.journal);
    const Snapshot stuck = snapshotOf(gameDirectory);
    EXPECT_NE(runTurn().find(" Error nr.  75 "), std::string::npos);
    ASSERT_EQ(differences(snapshotOf(gameDirectory), stuck), "");

    ToolRun check = zrvtool({"check", dir()});
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(journalRow()["level"], "stop");
    EXPECT_NE(check.out.find("zrvsetup --set-aside-journal " + dir() + " moves it aside"), std::string::npos)
        << check.out;

    ToolRun aside = zrvsetup({"--set-aside-journal", dir()});

    EXPECT_EQ(aside.status, 0) << aside.err;
    EXPECT_EQ(aside.err, "");
    EXPECT_NE(aside.out.find("ZORVIK.JNL: cannot be trusted: "), std::string::npos) << aside.out;
    EXPECT_NE(aside.out.find("ZORVIK.JNL: set aside as ZORVIK.J01; the next turn plays on the game as it is now\n"),
              std::string::npos)
        << aside.out;
    EXPECT_FALSE(exists("ZORVIK.JNL"));
    EXPECT_EQ(bytesOf("ZORVIK.J01"), c.journal);
    EXPECT_TRUE(realTurnCompletes());
  }

  // A directory where the journal belongs, moved aside like one.
  restore(cutOff);
  std::filesystem::remove(pathOf("ZORVIK.JNL"));
  std::filesystem::create_directory(pathOf("ZORVIK.JNL"));
  EXPECT_NE(runTurn().find(" Error nr.  75 "), std::string::npos);
  EXPECT_EQ(journalRow()["level"], "stop");
  ToolRun aside = zrvsetup({"--set-aside-journal", dir()});
  EXPECT_EQ(aside.out, "ZORVIK.JNL: cannot be trusted: a directory, not a journal\n"
                       "ZORVIK.JNL: set aside as ZORVIK.J01; the next turn plays on the game as it is now\n");
  EXPECT_TRUE(std::filesystem::is_directory(pathOf("ZORVIK.J01")));
  EXPECT_TRUE(realTurnCompletes());
}

TEST_F(StuckJournalTest, SetAsideTakesTheFirstFreeNameAndWithNoneFreeChangesNothing) {
  gamekit::writeBytes(pathOf("ZORVIK.JNL"), patternBytes(30));
  gamekit::writeBytes(pathOf("ZORVIK.J01"), patternBytes(5, 1));
  gamekit::writeBytes(pathOf("zorvik.j02"), patternBytes(5, 2));  // taken in any letter case

  ToolRun aside = zrvsetup({"--set-aside-journal", dir()});

  EXPECT_EQ(aside.status, 0) << aside.err;
  EXPECT_EQ(bytesOf("ZORVIK.J03"), patternBytes(30));
  EXPECT_EQ(bytesOf("ZORVIK.J01"), patternBytes(5, 1));
  EXPECT_EQ(bytesOf("zorvik.j02"), patternBytes(5, 2));

  // A directory that cannot be synced: the rename is told as done, with the risk.
  gamekit::writeBytes(pathOf("ZORVIK.JNL"), patternBytes(30));
  system.failOn(Operation::syncDirectory, inRunsCase("game") + kSeparator, EIO);
  ToolRun unsynced = zrvsetup({"--set-aside-journal", dir()});
  EXPECT_EQ(unsynced.status, 1);
  EXPECT_NE(unsynced.err.find("ZORVIK.JNL is set aside as ZORVIK.J04, but the directory cannot be synced ("),
            std::string::npos)
      << unsynced.err;
  EXPECT_EQ(bytesOf("ZORVIK.J04"), patternBytes(30));

  for (int number = 5; number <= 99; ++number) {
    gamekit::writeBytes(pathOf("ZORVIK.J" + std::string(number < 10 ? "0" : "") + std::to_string(number)), {});
  }
  gamekit::writeBytes(pathOf("ZORVIK.JNL"), patternBytes(30));
  const Snapshot full = snapshotOf(gameDirectory);

  ToolRun refused = zrvsetup({"--set-aside-journal", dir()});

  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "zrvsetup: " + gameDirectory +
                             "ZORVIK.J01 ... ZORVIK.J99: every name is taken, so the journal stays where it is; move "
                             "old ones away first\n");
  EXPECT_EQ(differences(snapshotOf(gameDirectory), full), "");
}

TEST_F(StuckJournalTest, WrongMomentsChangeNothing) {
  // No journal at all.
  ToolRun none = zrvsetup({"--undo-journal", dir()});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "zrvsetup: " + gameDirectory + "ZORVIK.JNL: not there: no turn is to be undone\n");

  // A journal that cannot be trusted is never acted on.
  gamekit::writeBytes(pathOf("ZORVIK.JNL"), patternBytes(100));
  Snapshot stuck = snapshotOf(gameDirectory);
  ToolRun untrusted = zrvsetup({"--undo-journal", dir()});
  EXPECT_EQ(untrusted.status, 1);
  EXPECT_NE(untrusted.err.find("ZORVIK.JNL: cannot be trusted, so nothing is put back; zrvsetup "
                               "--set-aside-journal " + dir()),
            std::string::npos)
      << untrusted.err;
  EXPECT_EQ(differences(snapshotOf(gameDirectory), stuck), "");

  // A running turn holds the lock.
  std::unique_ptr<SystemCalls> other = native::systemCalls();
  SystemCalls::Result held = other->lockDirectory(gameDirectory);
  ASSERT_TRUE(held.ok());
  ToolRun locked = zrvsetup({"--set-aside-journal", dir()});
  other->unlock(static_cast<int>(held.value));
  EXPECT_EQ(locked.status, 1);
  EXPECT_NE(locked.err.find("another run of zorvik is at work on this game"), std::string::npos) << locked.err;
  EXPECT_EQ(differences(snapshotOf(gameDirectory), stuck), "");
}

TEST_F(StuckJournalTest, JournalTheNextRunUndoesIsAWarningAndIsNotSetAside) {
  cutOffTurn();
  const Snapshot cutOff = snapshotOf(gameDirectory);

  ToolRun check = zrvtool({"check", dir()});
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_EQ(journalRow()["level"], "warning");
  EXPECT_NE(check.out.find("warning: a turn was interrupted: the next run first undoes it from this journal"),
            std::string::npos)
      << check.out;

  // Set aside, the turn's half-done changes would stay.
  ToolRun aside = zrvsetup({"--set-aside-journal", dir()});
  EXPECT_EQ(aside.status, 1);
  EXPECT_NE(aside.err.find("the next run of zorvik undoes the interrupted turn on its own"), std::string::npos)
      << aside.err;
  EXPECT_EQ(differences(snapshotOf(gameDirectory), cutOff), "");

  // The undo is the one the next run would make.
  ToolRun undo = zrvsetup({"--undo-journal", dir()});
  EXPECT_EQ(undo.status, 0) << undo.err;
  EXPECT_EQ(differences(snapshotOf(gameDirectory), original), "");
}

// Another program changed a file that the journal covers after the crash:
// the next run stops; the host keeps the game as it is, or undoes the turn.
TEST_F(StuckJournalTest, FilesChangedSinceStopTheRunUntilTheHostChoosesAWayOut) {
  Bytes appended;
  // Another add-on appends its message text to the outbox after the crash.
  auto cutOffThenAppend = [&] {
    cutOffTurn();
    appended = bytesOf("MESS.TMP");
    appended.insert(appended.end(), {'h', 'i', '\r'});
    gamekit::writeBytes(pathOf("MESS.TMP"), appended);
  };
  cutOffThenAppend();
  const Snapshot changed = snapshotOf(gameDirectory);

  EXPECT_NE(runTurn().find(" Error nr. "), std::string::npos);
  ASSERT_EQ(differences(snapshotOf(gameDirectory), changed), "");
  ToolRun check = zrvtool({"check", dir()});
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(journalRow()["level"], "stop");
  EXPECT_NE(check.out.find("MESS.TMP changed since"), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("zrvsetup --set-aside-journal " + dir() + " keeps the game as it is now, zrvsetup "
                           "--undo-journal " + dir() + " puts back what the cut-off turn changed"),
            std::string::npos)
      << check.out;

  ToolRun setup = zrvsetup({"--set", "stadiumEffect=4", dir()});
  EXPECT_EQ(setup.status, 1);
  EXPECT_NE(setup.err.find("whose files changed since (MESS.TMP); first zrvsetup --set-aside-journal " + dir() +
                           " (the game as it is now) or zrvsetup --undo-journal " + dir()),
            std::string::npos)
      << setup.err;
  ASSERT_EQ(differences(snapshotOf(gameDirectory), changed), "");

  // Kept as it is now: the other add-on's text stays, and turns play on.
  ToolRun aside = zrvsetup({"--set-aside-journal", dir()});
  EXPECT_EQ(aside.status, 0) << aside.err;
  EXPECT_NE(aside.out.find("ZORVIK.JNL: changed since the cut-off run left them: MESS.TMP\n"), std::string::npos)
      << aside.out;
  EXPECT_EQ(bytesOf("MESS.TMP"), appended);
  EXPECT_TRUE(realTurnCompletes());

  // Undone: what the cut-off turn changed is put back, and the next turn
  // plays as if it had never run.
  cutOffThenAppend();
  ToolRun undo = zrvsetup({"--undo-journal", dir()});
  EXPECT_EQ(undo.status, 0) << undo.err;
  // What it overwrites is named before it is lost.
  EXPECT_NE(undo.out.find("ZORVIK.JNL: changed since the cut-off run left them: MESS.TMP\n"
                          "ZORVIK.JNL:   MESS.TMP (it is 73 bytes long, longer than the game had it (0 bytes) and the "
                          "turn left it (70))\n"
                          "ZORVIK.JNL: what was written since over the bytes that the interrupted turn changed "
                          "is lost: the undo overwrites or cuts away what is named above\n"),
            std::string::npos)
      << undo.out;
  EXPECT_FALSE(exists("ZORVIK.JNL"));
  Snapshot undone = snapshotOf(gameDirectory);
  undone.erase("MESS.TMP");
  Snapshot before = original;
  before.erase("MESS.TMP");
  EXPECT_EQ(differences(undone, before), "");
  EXPECT_TRUE(realTurnCompletes());
}

// The commands that check names are typed again into a shell as they stand.
TEST(ShellWordTest, DirectoryIsQuotedWhereAShellWouldSplitOrExpandIt) {
  if (kNativePaths.separator != '/') GTEST_SKIP() << "cmd quotes otherwise";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/games/one", "/games/one"},
      {"/games/my game", "'/games/my game'"},
      {"/games/it's $HOME", "'/games/it'\\''s $HOME'"},
      {"g*", "'g*'"},
  };
  for (const auto& [directory, word] : cases) EXPECT_EQ(tools::shellWord(directory), word);
}

}  // namespace
}  // namespace zorvik::testing
