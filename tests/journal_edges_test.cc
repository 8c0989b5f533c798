// The all-or-nothing turn at its edges: what an undo puts back, what happens
// when the last steps of a commit fail, and what a recovery refuses to do.
#include <cerrno>
#include <chrono>
#include <algorithm>
#include <filesystem>

#include "journal/interrupted_turn.h"
#include "journal/journal_inspection.h"
#include "journal/journal_reader.h"
#include "platform/testing/crashing_system_calls.h"
#include "run/run_driver.h"
#include "support/busy_game.h"
#include "support/pristine_game.h"
#include "support/foundation_helpers.h"
#include "support/game_test.h"

namespace zorvik::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kStartLine = "\n Executing Zorvik!  Parity check: ";

using Outcome = RunOutcome;

class JournalEdgeTest : public GameTest {
 protected:
  // One busy turn through calls, with the busy game's random draws.
  Outcome turnThrough(FaultInjectingSystemCalls& calls) {
    return playBusyTurn(calls, gameDirectory, currentDirectory, clock);
  }

  DirectoryBytes both() const { return snapshotOfBoth(gameDirectory, currentDirectory); }

  // Both directories emptied and the busy game written anew.
  void freshBusyGame() {
    fs::remove_all(gameDirectory);
    fs::remove_all(currentDirectory);
    fs::create_directory(gameDirectory);
    fs::create_directory(currentDirectory);
    writeBusyGame(game, currentDirectory);
  }

  // Every file of both directories with its modification time.
  std::map<std::string, fs::file_time_type> timesOfBoth() const {
    std::map<std::string, fs::file_time_type> times;
    for (const auto& [label, directory] : {std::pair{"game/", gameDirectory}, std::pair{"cwd/", currentDirectory}}) {
      for (const auto& entry : fs::directory_iterator(directory)) {
        times[label + entry.path().filename().string()] = fs::last_write_time(entry.path());
      }
    }
    return times;
  }

  // Sets every file of both directories an hour back, so that a write by
  // the run would show.
  void ageEveryFile() {
    for (const std::string& directory : {gameDirectory, currentDirectory}) {
      for (const auto& entry : fs::directory_iterator(directory)) {
        fs::last_write_time(entry.path(), fs::last_write_time(entry.path()) - std::chrono::hours(1));
      }
    }
  }

  // The number (from 1) of the last call of operation on a path ending in
  // suffix in a clean busy turn, and the snapshot that turn leaves. The game
  // is written again afterwards.
  std::size_t lastCall(Operation operation, const std::string& suffix) {
    writeBusyGame(game, currentDirectory);
    FaultInjectingSystemCalls counting;
    turnThrough(counting);
    std::size_t last = 0;
    for (std::size_t k = 0; k < counting.calls().size(); ++k) {
      const auto& call = counting.calls()[k];
      if (call.operation == operation && call.path.ends_with(suffix)) last = k + 1;
    }
    oneTurn = both();
    freshBusyGame();
    return last;
  }

  DirectoryBytes oneTurn;
};

// With every backup name taken, a damaged ZORVIK.DAT goes in place of the
// oldest backup. However that rename ends, the damaged data stays somewhere.
TEST_F(JournalEdgeTest, DamagedDataFileSurvivesAFailedMoveOntoTheOldestBackup) {
  game.writeAll();
  Bytes damaged = patternBytes(9000, 7);
  gamekit::writeBytes(pathOf("ZORVIK.DAT"), damaged);
  gamekit::writeBytes(pathOf("ZORVIK.BAD"), {1});
  for (int n = 1; n <= 99; ++n) {
    std::string name = std::string("ZORVIK.B") + static_cast<char>('0' + n / 10) + static_cast<char>('0' + n % 10);
    gamekit::writeBytes(pathOf(name), patternBytes(20, static_cast<std::uint8_t>(n)));
  }
  // B42 is the oldest.
  fs::last_write_time(pathOf("ZORVIK.B42"), fs::last_write_time(pathOf("ZORVIK.B41")) - std::chrono::hours(5));
  auto before = both();

  system.failOn(Operation::rename, "ZORVIK.DAT", EIO);
  std::string shown = runTurn();

  EXPECT_NE(shown.find(" Error nr.  57 "), std::string::npos) << shown;
  EXPECT_EQ(differences(both(), before), "") << diagnostics.text();
}

// The machine stops between the journal's sync and that rename: the next
// run's recovery must not rename the old backup over the only copy.
TEST_F(JournalEdgeTest, DamagedDataFileSurvivesACrashBeforeTheMoveOntoTheOldestBackup) {
  game.writeAll();
  gamekit::writeBytes(pathOf("ZORVIK.DAT"), patternBytes(9000, 7));
  gamekit::writeBytes(pathOf("ZORVIK.BAD"), {1});
  for (int n = 1; n <= 99; ++n) {
    std::string name = std::string("ZORVIK.B") + static_cast<char>('0' + n / 10) + static_cast<char>('0' + n % 10);
    gamekit::writeBytes(pathOf(name), patternBytes(20, static_cast<std::uint8_t>(n)));
  }
  auto before = snapshotOf(gameDirectory);
  std::size_t rename = 0;
  {
    FaultInjectingSystemCalls counting;
    counting.setCurrentDirectory(currentDirectory);
    CapturedConsole screen, said;
    PlatformServices services{counting, screen, said, clock, random};
    zorvik::runTurn(services, gameDirectory);
    for (std::size_t k = 0; k < counting.calls().size(); ++k) {
      if (counting.calls()[k].operation == Operation::rename && !counting.calls()[k].path.ends_with("ZORVIK.JN~")) {
        rename = k + 1;
      }
    }
    ASSERT_NE(rename, 0u);
  }
  for (auto mode : {CrashingSystemCalls::kStopDead, CrashingSystemCalls::kLoseUnsynced}) {
    SCOPED_TRACE(static_cast<int>(mode.data));
    fs::remove_all(gameDirectory);
    fs::create_directory(gameDirectory);
    for (const auto& [name, bytes] : before) gamekit::writeBytes(pathOf(name), bytes);
    CrashingSystemCalls crashing(rename - 1, mode);
    crashing.setCurrentDirectory(currentDirectory);
    CapturedConsole screen, said;
    PlatformServices services{crashing, screen, said, clock, random};
    zorvik::runTurn(services, gameDirectory);
    ASSERT_TRUE(crashing.crashed());

    runTurn();

    auto left = snapshotOf(gameDirectory);
    EXPECT_TRUE(std::any_of(left.begin(), left.end(), [](const auto& file) { return file.second == patternBytes(9000, 7); }))
        << diagnostics.text();
    EXPECT_FALSE(left.contains("ZORVIK.JNL"));
  }
}

// After an undo every file carries its old time again, so that the next turn
// picks the same oldest backup as an uninterrupted one would.
TEST_F(JournalEdgeTest, UndoPutsBackModificationTimes) {
  writeBusyGame(game, currentDirectory);
  ageEveryFile();
  auto times = timesOfBoth();
  auto bytes = both();

  system.failOn(Operation::write, "ZORVIK.LOG", ENOSPC);
  std::string shown = runTurnWithTail(gameDirectory);

  EXPECT_NE(shown.find(" Error nr.  61 "), std::string::npos) << shown;
  EXPECT_EQ(differences(both(), bytes), "");
  EXPECT_EQ(timesOfBoth(), times);
}

// A removal of the journal that fails leaves a turn that can still be
// undone, and is: nothing of it stays.
TEST_F(JournalEdgeTest, FailedRemovalOfTheJournalUndoesTheTurn) {
  writeBusyGame(game, currentDirectory);
  auto original = both();

  system.failOn(Operation::remove, "ZORVIK.JNL", EIO);
  std::string shown = runTurn();

  EXPECT_NE(shown.find(" Error nr.  57 "), std::string::npos) << shown;
  EXPECT_EQ(differences(both(), original), "") << diagnostics.text();
  EXPECT_NE(diagnostics.text().find("nothing of this turn is kept"), std::string::npos) << diagnostics.text();
}

// Once the journal is gone the turn stands: a failing sync after it is told
// on stderr, and the console ends as after any completed turn.
TEST_F(JournalEdgeTest, FailedSyncAfterTheJournalIsGoneIsAWarningOnly) {
  std::size_t lastSync = lastCall(Operation::syncDirectory, inRunsCase("game") + kSeparator);
  ASSERT_NE(lastSync, 0u);
  FaultInjectingSystemCalls clean;
  Outcome whole = turnThrough(clean);
  freshBusyGame();

  FaultInjectingSystemCalls failing;
  failing.failCall(lastSync, EIO, false);
  Outcome outcome = turnThrough(failing);

  EXPECT_EQ(outcome.console, whole.console);
  EXPECT_NE(outcome.diagnostics.find("zorvik: the turn is complete; syncing the directory failed: "),
            std::string::npos)
      << outcome.diagnostics;
  EXPECT_EQ(differences(both(), oneTurn), "");
}

// A turn cut off, then another program at work on a file the journal
// covers: the next run undoes nothing, keeps the journal, and names the file.
// Bytes decide, never times: a touch changes nothing.
TEST_F(JournalEdgeTest, RecoveryRefusesFilesChangedSinceTheCutOffRun) {
  // Cut off once the journal is whole under its name, before the commit
  // changes a file.
  std::size_t journalNamed = lastCall(Operation::rename, "ZORVIK.JN~");
  ASSERT_NE(journalNamed, 0u);
  struct Change {
    const char* label;
    std::string path;
    std::function<void(const std::string&)> make;
    bool refused = true;
  };
  auto later = [](const std::string& path) {
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::minutes(3));
  };
  const std::vector<Change> changes = {
      {"another add-on appends a message", pathOf("MESS.TMP"), [&](const std::string& path) {
         Bytes bytes = gamekit::readBytes(path);
         bytes.insert(bytes.end(), 40, 'm');
         gamekit::writeBytes(path, bytes);
         later(path);
       }},
      {"the host rewrites the planets", pathOf("PDATA.HST"), [&](const std::string& path) {
         Bytes bytes = gamekit::readBytes(path);
         bytes[100] ^= 0x55;
         gamekit::writeBytes(path, bytes);
         later(path);
       }},
      {"a change of size only", pathOf("SHIP.HST"), [&](const std::string& path) {
         auto time = fs::last_write_time(path);
         Bytes bytes = gamekit::readBytes(path);
         bytes.push_back(0);
         gamekit::writeBytes(path, bytes);
         fs::last_write_time(path, time);
       }},
      {"a change of time only", pathOf("SHIPXY.HST"), later, false},
      {"a real fallback copy where the run made an empty one", currentDirectory + "HULLSPEC.DAT",
       [&](const std::string& path) { gamekit::writeBytes(path, patternBytes(300)); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.label);
    freshBusyGame();
    CrashingSystemCalls crashing(journalNamed, CrashingSystemCalls::kStopDead);
    turnThrough(crashing);
    ASSERT_TRUE(crashing.crashed());
    ASSERT_TRUE(exists("ZORVIK.JNL"));
    change.make(change.path);
    auto left = both();

    FaultInjectingSystemCalls clean;
    Outcome next = turnThrough(clean);
    if (!change.refused) {
      EXPECT_EQ(next.console.find("Error nr."), std::string::npos) << next.console << next.diagnostics;
      EXPECT_NE(next.diagnostics.find("the game is put back"), std::string::npos) << next.diagnostics;
      EXPECT_FALSE(exists("ZORVIK.JNL"));
      continue;
    }

    EXPECT_EQ(next.console, std::string(kStartLine) + " Error nr.  75 \n");
    EXPECT_EQ(differences(both(), left), "") << "nothing changed, the journal kept";
    EXPECT_NE(next.diagnostics.find(change.path), std::string::npos) << next.diagnostics;
    EXPECT_NE(next.diagnostics.find("zrvsetup --set-aside-journal"), std::string::npos);
    EXPECT_NE(next.diagnostics.find("zrvsetup --undo-journal"), std::string::npos);

    FileSystem files(clean);
    JournalInspection inspection = inspectJournal(files, gameDirectory);
    EXPECT_TRUE(inspection.present && inspection.trusted) << inspection.problem;
    EXPECT_EQ(inspection.changedSince, std::vector<std::string>{change.path});
    EXPECT_EQ(differences(both(), left), "") << "an inspection changes nothing";

    // The host's second way out: put back what the cut-off turn changed.
    EXPECT_TRUE(undoInterruptedTurn(files, gameDirectory, RecoveryMode::evenWhenChangedSince));
    EXPECT_FALSE(exists("ZORVIK.JNL"));
    // What the run made there was empty: a file with content is not its own.
    if (change.path.starts_with(currentDirectory)) {
      EXPECT_EQ(gamekit::readBytes(change.path), patternBytes(300));
    }
  }
}

// The killed run's current directory is gone: it only created a file there,
// so there is nothing to put back in it, and the game plays on.
TEST_F(JournalEdgeTest, RecoveryOfAVanishedCurrentDirectoryWhereTheRunOnlyCreatedAFile) {
  // Killed once the commit has made the fallback copy.
  std::size_t fallbackMade = lastCall(Operation::open, "HULLSPEC.DAT");
  CrashingSystemCalls crashing(fallbackMade, CrashingSystemCalls::kStopDead);
  turnThrough(crashing);
  ASSERT_TRUE(exists("ZORVIK.JNL"));
  ASSERT_TRUE(fs::exists(currentDirectory + "HULLSPEC.DAT")) << "the busy turn makes its fallback there";
  fs::remove_all(currentDirectory);
  std::string elsewhere = folder("elsewhere");
  fs::create_directory(elsewhere);

  FaultInjectingSystemCalls clean;
  clean.setCurrentDirectory(elsewhere);
  CapturedConsole screen, said;
  ScriptedRandom draws;
  draws.draws.assign(std::begin(kBusyDraws), std::end(kBusyDraws));
  PlatformServices services{clean, screen, said, clock, draws};
  zorvik::runTurn(services, gameDirectory);

  EXPECT_EQ(screen.text().find(" Error nr. "), std::string::npos) << screen.text() << said.text();
  EXPECT_NE(said.text().find("the game is put back"), std::string::npos) << said.text();
  EXPECT_FALSE(exists("ZORVIK.JNL"));
}

// Times a file system or the user's rights refuse to set (a group member who
// does not own the files) or silently drop (FUSE): an undo puts the bytes
// back all the same, removes the journal and names the file; the game is
// never stuck.
class TimeRefusingSystemCalls : public FaultInjectingSystemCalls {
 public:
  explicit TimeRefusingSystemCalls(bool ignores) : ignores_(ignores) {}
  Result setTimes(int, FileTimes) override { return {0, ignores_ ? 0 : EPERM}; }

 private:
  bool ignores_;
};

TEST_F(JournalEdgeTest, TimesThatCannotBeSetNeverLeaveTheGameStuck) {
  std::size_t journalNamed = lastCall(Operation::rename, "ZORVIK.JN~");
  const DirectoryBytes before = both();
  for (bool ignores : {false, true}) {
    for (bool killed : {false, true}) {
      SCOPED_TRACE(std::string(ignores ? "times ignored" : "times refused") + (killed ? ", killed" : ", failed"));
      freshBusyGame();
      TimeRefusingSystemCalls times(ignores);
      Outcome undone;
      if (killed) {
        CrashingSystemCalls crashing(journalNamed, CrashingSystemCalls::kStopDead);
        turnThrough(crashing);
        ASSERT_TRUE(exists("ZORVIK.JNL"));
        // The next run puts the game back, then plays its turn.
        undone = turnThrough(times);
        EXPECT_EQ(differences(both(), oneTurn), "") << undone.diagnostics;
      } else {
        times.failOn(Operation::write, "ZORVIK.LOG", ENOSPC);
        undone = turnThrough(times);
        EXPECT_NE(undone.console.find(" Error nr.  61 "), std::string::npos) << undone.console;
        EXPECT_EQ(differences(both(), before), "") << undone.diagnostics;
      }
      EXPECT_FALSE(exists("ZORVIK.JNL")) << undone.diagnostics;
      bool warned = undone.diagnostics.find("zorvik: warning: cannot set the time of ") != std::string::npos;
      EXPECT_EQ(warned, !ignores) << undone.diagnostics;
      if (!killed) {
        FaultInjectingSystemCalls clean;
        turnThrough(clean);
        EXPECT_EQ(differences(both(), oneTurn), "");
      }
    }
  }
}

// A read of the bytes to keep that fails while the commit's batch is staged
// comes before the journal is whole, the removal of the short HULLSPEC.DAT
// included: nothing changed, no journal, nothing to put back.
TEST_F(JournalEdgeTest, FailedReadWhileStagingChangesNothing) {
  writeBusyGame(game, currentDirectory);
  const DirectoryBytes before = both();
  FaultInjectingSystemCalls failing;
  failing.failOn(Operation::read, "PDATA.HST", EIO, 2);  // the journal's copy, after the image's read
  Outcome failed = turnThrough(failing);
  ASSERT_NE(failed.console.find(" Error nr.  57 "), std::string::npos) << failed.diagnostics;
  EXPECT_EQ(differences(both(), before), "") << failed.diagnostics;
  EXPECT_EQ(failing.count(Operation::remove, "HULLSPEC.DAT"), 0);
}

// The turn's deletions and renames are made at its commit, after the
// journal that names them is whole: a failure before that leaves the
// damaged data file where it was and the short HULLSPEC.DAT in place, and
// the console as it always was.
TEST_F(JournalEdgeTest, RemovalsAndRenamesWaitForTheWholeJournal) {
  struct Case {
    const char* label;
    std::function<void()> write;
    std::string consoleEnd;
  };
  const std::vector<Case> cases = {
      {"a damaged data file",
       [&] {
         game.writeAll();
         gamekit::writeBytes(pathOf("ZORVIK.DAT"), patternBytes(9000, 7));
       },
       " RED!\n Your data file is bad. :(\n Error nr.  61 \n"},
      {"a short HULLSPEC.DAT", [&] { writeBusyGame(game, currentDirectory); }, " Error nr.  61 \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(gameDirectory);
    fs::create_directory(gameDirectory);
    c.write();
    const DirectoryBytes before = both();
    FaultInjectingSystemCalls failing;
    failing.failOn(Operation::write, "ZORVIK.JN~", ENOSPC);
    Outcome failed = turnThrough(failing);
    EXPECT_TRUE(failed.console.ends_with(c.consoleEnd)) << failed.console;
    EXPECT_EQ(differences(both(), before), "") << failed.diagnostics;
    EXPECT_EQ(failing.count(Operation::rename, "ZORVIK.DAT") + failing.count(Operation::remove, "HULLSPEC.DAT"), 0);
  }
}

// A deletion refused at the commit: the console shows all that the phases
// printed, then the number; the journal puts back what the commit did.
TEST_F(JournalEdgeTest, DeletionRefusedAtTheCommitEndsTheTurnThere) {
  writeBusyGame(game, currentDirectory);
  const DirectoryBytes before = both();
  FaultInjectingSystemCalls clean;
  Outcome whole = turnThrough(clean);
  freshBusyGame();
  FaultInjectingSystemCalls failing;
  failing.failOn(Operation::remove, "HULLSPEC.DAT", EACCES);
  Outcome failed = turnThrough(failing);
  // A completed turn's console ends in its last line end.
  std::string printed = whole.console.substr(0, whole.console.size() - 1);
  EXPECT_EQ(failed.console.substr(0, printed.size()), printed);
  EXPECT_TRUE(failed.console.ends_with(" Error nr.  75 \n")) << failed.console;
  EXPECT_EQ(differences(both(), before), "") << failed.diagnostics;
}

// A game named by the path of the current directory is the same directory
// as the current one: its short HULLSPEC.DAT, deleted at the commit, is gone
// for the fallback's lookup at once, and the turn is the one that naming it
// "" plays.
TEST_F(JournalEdgeTest, GameNamedByThePathOfTheCurrentDirectoryIsOneDirectory) {
  writeBusyGame(game, currentDirectory);
  // Without the separator: the library copies no folder named with one.
  const fs::path here = fs::path(gameDirectory).parent_path();
  const fs::path copy = fs::path(root) / "copy";
  fs::copy(here, copy, fs::copy_options::recursive);
  system.setCurrentDirectory(gameDirectory);
  std::map<std::string, std::string> consoles;
  std::map<std::string, std::map<std::string, Bytes>> games;
  for (const std::string& tail : {std::string(), gameDirectory}) {
    fs::remove_all(here);
    fs::copy(copy, here, fs::copy_options::recursive);
    random.draws.assign(std::begin(kBusyDraws), std::end(kBusyDraws));
    consoles[tail] = runTurnWithTail(tail);
    games[tail] = snapshotOf(gameDirectory);
    ASSERT_TRUE(games[tail].contains(inRunsCase("HULLSPEC.DAT"))) << "an empty one made in place of the short one";
    EXPECT_EQ(games[tail][inRunsCase("HULLSPEC.DAT")].size(), 0u);
  }
  EXPECT_EQ(consoles[gameDirectory], consoles[""]);
  EXPECT_EQ(games[gameDirectory], games[""]);
}

// The journal hears of every file the run creates, whichever way it is made.
TEST(FileSystemObserverTest, OpenEntryThatCreatesTellsTheObserver) {
  struct Heard : ChangeObserver {
    std::vector<std::string> created;
    void beforeCommit(std::span<const PlannedChange>, std::span<const PlannedEntryChange>) override {}
    void beforeWrite(File&, std::int64_t, std::size_t) override {}
    void beforeCut(File&, std::int64_t) override {}
    void beforeCreate(const std::string&, const std::string& entry) override { created.push_back(entry); }
    void beforeRemove(const std::string&, const std::string&) override {}
    void beforeRename(const std::string&, const std::string&, const std::string&) override {}
  } heard;
  FaultInjectingSystemCalls calls;
  std::string directory = fs::temp_directory_path().string() + kSeparator;
  std::string name = "zorvik-observer-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed());
  FileSystem files(calls, &heard);
  files.openEntry(directory, name, /*create=*/true)->close();
  files.openEntry(directory, name, /*create=*/true)->close();
  fs::remove(directory + name);
  EXPECT_EQ(heard.created, std::vector<std::string>{name}) << "told once, before it was made";
}

}  // namespace
}  // namespace zorvik::testing
