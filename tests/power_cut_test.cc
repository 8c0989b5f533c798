// The power goes off after any call of a run, and the disk keeps any of what
// a disk may keep of the writes it was not told to sync; the next run then
// starts on that. Whatever was kept, the game ends byte for byte as one
// uninterrupted turn leaves it (or two, where the cut came after the first
// turn was complete).
//
// By default each cut point is tried with one survival, the survivals taking
// turns; ZORVIK_FULL_SWEEPS=1 in the environment tries every survival with
// three seeds at every point, and prints the counts and the time.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>

#include "platform/byte_text.h"
#include "platform/testing/crashing_system_calls.h"
#include "support/call_sweep.h"
#include "support/foundation_helpers.h"
#include "support/pristine_game.h"

namespace zorvik::testing {
namespace {

using Data = CrashingSystemCalls::Data;
using Entries = CrashingSystemCalls::Entries;
using Survival = CrashingSystemCalls::Survival;

constexpr std::string_view kRecovered = "cut off in the middle of a turn; the game is put back";


std::string nameOf(const Survival& survival) {
  static const char* const data[] = {"none", "all", "prefix", "subset", "torn last", "mixed"};
  static const char* const entries[] = {"none", "all", "prefix"};
  return std::string("data ") + data[static_cast<int>(survival.data)] + ", entries " +
         entries[static_cast<int>(survival.entries)] + ", seed " + std::to_string(survival.seed);
}

// The survivals to try after cut number k; with presets, the sample tries
// the process killed and only the synced kept as well. With whole, each
// file's and directory's unsynced changes survive all or not at all.
std::vector<Survival> survivalsAt(std::size_t k, bool presets, bool whole) {
  std::vector<Survival> all;
  for (int data = 0; data <= static_cast<int>(Data::mixed); ++data) {
    for (int entries = 0; entries <= static_cast<int>(Entries::prefix); ++entries) {
      bool drawn = static_cast<Data>(data) != Data::none && static_cast<Data>(data) != Data::all;
      drawn = drawn || static_cast<Entries>(entries) == Entries::prefix;
      if (!whole || !drawn) all.push_back({static_cast<Data>(data), static_cast<Entries>(entries), 0});
    }
  }
  if (!fullSweeps()) {
    Survival one = all[k * 7 % all.size()];
    one.seed = k;
    if (!presets) return {one};
    return {CrashingSystemCalls::kStopDead, CrashingSystemCalls::kLoseUnsynced, one};
  }
  std::vector<Survival> chosen;
  for (Survival survival : all) {
    bool drawn = survival.data != Data::none && survival.data != Data::all;
    drawn = drawn || survival.entries == Entries::prefix;
    for (std::uint64_t seed = 1; seed <= (drawn ? 3u : 1u); ++seed) {
      survival.seed = seed;
      chosen.push_back(survival);
    }
  }
  return chosen;
}

// What comes before the run that the power cuts.
struct Lead {
  std::size_t failingCall = 0;  // the cut run fails this call first (ENOSPC), and undoes the turn
  std::size_t earlierCut = 0;   // a run killed after this call before, whose journal the cut run recovers
};

class PowerCutTest : public PristineGameTest {
 protected:
  // The uninterrupted turn, and the one after it.
  void measure() {
    restorePristine();
    FaultInjectingSystemCalls first;
    RunOutcome whole = turnWith(first);
    ASSERT_EQ(whole.diagnostics, "");
    oneTurn = both();
    ASSERT_NE(oneTurn, original);
    FaultInjectingSystemCalls second;
    turnWith(second);
    twoTurns = both();
  }

  // How many calls the run to be cut makes when the power stays on.
  std::size_t callsOfCutRun(const Lead& lead) {
    prepare(lead);
    CrashingSystemCalls counting(SIZE_MAX, CrashingSystemCalls::kStopDead);
    if (lead.failingCall != 0) counting.failCall(lead.failingCall, ENOSPC, false);
    turnWith(counting);
    return counting.callsMade();
  }

  void prepare(const Lead& lead) {
    restorePristine();
    if (lead.earlierCut == 0) return;
    CrashingSystemCalls killed(lead.earlierCut, CrashingSystemCalls::kStopDead);
    turnWith(killed);
    ASSERT_TRUE(holds(both(), "ZORVIK.JNL")) << "the earlier run leaves a journal to recover";
  }

  // The power cut after every call of the run from first on; returns the
  // number of cases. The first few that end wrong are shown, all counted.
  int sweep(const Lead& lead, std::size_t first = 1) {
    const std::size_t calls = callsOfCutRun(lead);
    // A failing run is also left to finish its undo.
    const std::size_t last = lead.failingCall != 0 ? calls : calls - 1;
    int cases = 0;
    const std::size_t offset = sweepsMade++;
    for (std::size_t k = first; k <= last; ++k) {
      if (!sweepStopsAt(k, first, last, offset)) continue;
      bool presets = lead.failingCall == 0 && lead.earlierCut == 0;
      for (const Survival& survival : survivalsAt(k, presets, wholeSurvivalsOnly)) {
        prepare(lead);
        CrashingSystemCalls cut(k, survival);
        if (lead.failingCall != 0) cut.failCall(lead.failingCall, ENOSPC, false);
        RunOutcome outcome = turnWith(cut);
        std::string wrong = cut.crashed() == (k < calls) ? whatIsWrongAfter(outcome) : "the cut did not come";
        ++cases;
        if (wrong.empty()) continue;
        if (++wrongCases <= 3) {
          ADD_FAILURE() << "cut after call " << k << " of " << calls << ", " << nameOf(survival) << ": " << wrong;
        }
      }
    }
    return cases;
  }

  // After the cut: a journal is recovered and the turn played once; without
  // one, the game is as before the turn or as after it. "" when so.
  std::string whatIsWrongAfter(const RunOutcome& cutRun) {
    DirectoryBytes left = without(both(), "ZORVIK.JN~");  // a journal cut off while it was made: harmless
    bool journalLeft = holds(left, "ZORVIK.JNL");
    std::string wrong = lostData(left, "after the cut");
    bool turnStands = !journalLeft && differences(left, oneTurn).empty();
    if (!journalLeft && !turnStands && !differences(left, original).empty()) {
      wrong += "without a journal the game is neither as before nor as after:" + differences(left, original);
    }
    if (timesNew) makeEveryTimeNew();
    FaultInjectingSystemCalls clean;
    RunOutcome next = turnWith(clean);
    if ((next.diagnostics.find(kRecovered) != std::string::npos) != journalLeft) {
      wrong += journalLeft ? " the journal was not recovered;" : " a recovery without a journal;";
    }
    wrong += lostData(both(), "after the next run");
    std::string changed = differences(both(), turnStands ? twoTurns : oneTurn);
    if (!changed.empty()) wrong += " not " + std::string(turnStands ? "two turns" : "one turn") + " on:" + changed;
    if (wrong.empty()) return wrong;
    return wrong + "\ncut run:\n" + cutRun.console + cutRun.diagnostics + "next run:\n" + next.console +
           next.diagnostics;
  }

  std::string lostData(const DirectoryBytes& files, const char* when) {
    if (!keptWhole) return {};
    bool kept = std::any_of(files.begin(), files.end(), [&](const auto& file) { return file.second == *keptWhole; });
    return kept ? std::string() : std::string(" the damaged data is under no name ") + when + ";";
  }

  // The calls of an uninterrupted run that change a file other than the journal.
  std::vector<std::size_t> changesOfTheTurn() {
    restorePristine();
    FaultInjectingSystemCalls counting;
    turnWith(counting);
    std::vector<std::size_t> found;
    for (std::size_t n = 0; n < counting.calls().size(); ++n) {
      const auto& call = counting.calls()[n];
      bool change = call.operation == Operation::write || call.operation == Operation::truncate ||
                    call.operation == Operation::rename || call.operation == Operation::remove;
      std::string name = std::filesystem::path(call.path).filename().string();
      if (change && !equalsIgnoringAsciiCase(name.substr(0, 9), "ZORVIK.JN")) found.push_back(n + 1);
    }
    return found;
  }

  enum class Where { cutRun, failedUndo, recovery };

  void sweepEverywhere(const std::string& label, std::vector<Where> where = {Where::cutRun, Where::failedUndo,
                                                                            Where::recovery}) {
    auto start = std::chrono::steady_clock::now();
    auto wanted = [&](Where place) { return std::find(where.begin(), where.end(), place) != where.end(); };
    measure();
    if (HasFatalFailure()) return;
    int cases = 0;
    if (wanted(Where::cutRun)) cases += sweep({});
    std::vector<std::size_t> changes = changesOfTheTurn();
    ASSERT_FALSE(changes.empty());
    // Inside the undo of a turn that failed at its first change, and at its last.
    if (wanted(Where::failedUndo)) {
      for (std::size_t failing : {changes.front(), changes.back()}) cases += sweep({failing, 0}, failing);
    }
    // Inside the recovery of a run killed half-way through its changes.
    if (wanted(Where::recovery)) cases += sweep({0, changes[changes.size() / 2]});
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("power cuts (%s): %d cases, %d wrong, %.1f s%s\n", label.c_str(), cases, wrongCases, seconds,
                fullSweeps() ? " (full)" : " (sample)");
  }

  DirectoryBytes oneTurn;
  DirectoryBytes twoTurns;
  // Bytes that must be in some file after every cut.
  std::optional<Bytes> keptWhole;
  bool wholeSurvivalsOnly = false;
  // The game copied after the cut by a tool that keeps no times: every file
  // of both directories gets a new time, its bytes unchanged.
  bool timesNew = false;

  void makeEveryTimeNew() {
    auto now = std::filesystem::file_time_type::clock::now() + std::chrono::minutes(7);
    for (const std::string& directory : {gameDirectory, currentDirectory}) {
      for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        if (entry.is_regular_file()) std::filesystem::last_write_time(entry.path(), now);
      }
    }
  }
  int wrongCases = 0;
  std::size_t sweepsMade = 0;
};

TEST_F(PowerCutTest, BusyGameEndsAsOneTurnWhateverTheDiskKept) {
  writePristine([&] { writeBusyGame(game, currentDirectory); });
  sweepEverywhere("busy game");
}

TEST_F(PowerCutTest, BusyGameEndsAsOneTurnWhenUnsyncedChangesSurviveWhole) {
  wholeSurvivalsOnly = true;
  writePristine([&] { writeBusyGame(game, currentDirectory); });
  sweepEverywhere("busy game, whole survivals");
  // The game whose fallback HULLSPEC.DAT is created in the current directory.
  EXPECT_FALSE(original.contains("cwd/HULLSPEC.DAT"));
  EXPECT_TRUE(oneTurn.contains("cwd/HULLSPEC.DAT"));
}

// Bytes decide, never times: the same verdicts when a copy after the cut
// gave every file a new time.
TEST_F(PowerCutTest, BusyGameEndsAsOneTurnWhenACopyAfterTheCutKeptNoTimes) {
  wholeSurvivalsOnly = true;
  timesNew = true;
  writePristine([&] { writeBusyGame(game, currentDirectory); });
  sweepEverywhere("busy game, whole survivals, every time new after the cut");
}

TEST_F(PowerCutTest, BusyGameInLowerCaseEndsAsOneTurnWhenUnsyncedChangesSurviveWhole) {
  wholeSurvivalsOnly = true;
  game.lowerCaseHostFiles = true;
  writePristine([&] { writeBusyGame(game, currentDirectory); });
  sweepEverywhere("busy game, lower case, whole survivals");
}

// A game named by the path of the current directory: the short HULLSPEC.DAT
// the turn deletes and the empty one it makes in its place are one file of
// one directory, in the run and in its journal.
TEST_F(PowerCutTest, GameNamedByThePathOfTheCurrentDirectoryEndsAsOneTurn) {
  wholeSurvivalsOnly = true;
  currentDirectory = gameDirectory;
  currentIsGame = true;
  writePristine([&] { writeBusyGame(game, folder("elsewhere")); });
  ASSERT_EQ(original.at("game/HULLSPEC.DAT").size(), 5u);
  sweepEverywhere("game named by the current directory's path, whole survivals");
  ASSERT_TRUE(oneTurn.contains("game/HULLSPEC.DAT"));
  EXPECT_EQ(oneTurn.at("game/HULLSPEC.DAT").size(), 0u);
}

// The damaged ZORVIK.DAT replaces the oldest backup; it must exist under some
// name after every cut, and the backup it replaces must be the oldest one
// even after an undo put the others back.
TEST_F(PowerCutTest, DamagedDataWithEveryBackupNameTakenIsNeverLost) {
  writePristine([&] { writeFullBackupsGame(game); });
  keptWhole = bytesOf("ZORVIK.DAT");
  sweepEverywhere("every backup name taken", {Where::cutRun, Where::failedUndo});
}

// A damaged ZORVIK.DAT moved to a free ZORVIK.BAD, or with that taken to a
// free ZORVIK.B01: cut before or after the move, it is under some name, and
// the next run ends as one turn.
TEST_F(PowerCutTest, DamagedDataMovedToAFreeBadNameIsNeverLost) {
  writePristine([&] {
    game.writeAll();
    gamekit::writeBytes(pathOf("ZORVIK.DAT"), patternBytes(9000, 7));
  });
  keptWhole = bytesOf("ZORVIK.DAT");
  sweepEverywhere("damaged data file, ZORVIK.BAD free");
}

TEST_F(PowerCutTest, DamagedDataMovedToAFreeNumberedNameIsNeverLost) {
  writePristine([&] {
    game.writeAll();
    gamekit::writeBytes(pathOf("ZORVIK.DAT"), patternBytes(9000, 7));
    gamekit::writeBytes(pathOf("ZORVIK.BAD"), patternBytes(30, 3));
  });
  keptWhole = bytesOf("ZORVIK.DAT");
  sweepEverywhere("damaged data file, ZORVIK.B01 free");
}

// The turn after a recovery must see the times the recovery put back: a
// put-back backup that looked newest would be kept in place of the oldest.
TEST_F(PowerCutTest, DamagedDataWithEveryBackupNameTakenIsNeverLostWhenARecoveryIsCut) {
  writePristine([&] { writeFullBackupsGame(game); });
  keptWhole = bytesOf("ZORVIK.DAT");
  sweepEverywhere("every backup name taken, cut inside a recovery", {Where::recovery});
}

// The sweep has teeth: with the journal's first sync dropped, or every one
// after it, some cut ends in a game that is not one turn on.
TEST_F(PowerCutTest, NoticesJournalSyncsGoneMissing) {
  writePristine([&] { writeBusyGame(game, currentDirectory); });
  measure();
  restorePristine();
  FaultInjectingSystemCalls counting;
  turnWith(counting);
  std::vector<std::size_t> syncs;
  for (std::size_t n = 0; n < counting.calls().size(); ++n) {
    const auto& call = counting.calls()[n];
    std::string name = std::filesystem::path(call.path).filename().string();
    if (call.operation == Operation::sync && equalsIgnoringAsciiCase(name.substr(0, 9), "ZORVIK.JN")) {
      syncs.push_back(n + 1);
    }
  }
  // One sync of the journal, before its name: a turn writes it once.
  ASSERT_GE(syncs.size(), 1u);
  const std::size_t calls = counting.calls().size();
  const std::vector<std::size_t> first(syncs.begin(), syncs.begin() + 1);
  const std::vector<std::size_t> later(syncs.begin() + 1, syncs.end());
  for (const auto& dropped : {first, later}) {
    if (dropped.empty()) continue;
    bool noticed = false;
    for (std::size_t k = dropped.front(); k < calls && !noticed; ++k) {
      for (Survival survival : {CrashingSystemCalls::kLoseUnsynced, Survival{Data::subset, Entries::all, k}}) {
        restorePristine();
        CrashingSystemCalls cut(k, survival);
        for (std::size_t sync : dropped) cut.ignoreSyncAt(sync);
        turnWith(cut);
        DirectoryBytes left = without(both(), "ZORVIK.JN~");
        bool turnStands = !holds(left, "ZORVIK.JNL") && left == oneTurn;
        FaultInjectingSystemCalls clean;
        turnWith(clean);
        noticed = noticed || both() != (turnStands ? twoTurns : oneTurn);
      }
    }
    EXPECT_TRUE(noticed) << "no cut notices " << dropped.size() << " syncs gone from call " << dropped.front();
  }
}

// --- the model itself -------------------------------------------------------

class PowerCutModelTest : public GameTest {
 protected:
  // A file written and synced, written again without a sync; a second file
  // created in a directory that is then not synced.
  DirectoryBytes cutWith(Survival survival, std::size_t crashAfter = 9) {
    std::filesystem::remove_all(gameDirectory);
    std::filesystem::create_directory(gameDirectory);
    gamekit::writeBytes(pathOf("OLD"), {1, 2, 3, 4});
    CrashingSystemCalls calls(crashAfter, survival);
    auto fd = static_cast<int>(calls.open(pathOf("OLD"), OpenAccess::readWrite, false).value);
    const std::uint8_t first[] = {9, 9};
    const std::uint8_t second[] = {7, 7, 7, 7, 7, 7};
    calls.writeAt(fd, first, 2, 0);
    calls.sync(fd);
    calls.writeAt(fd, second, 6, 2);
    calls.truncate(fd, 5);
    auto created = static_cast<int>(calls.open(pathOf("NEW"), OpenAccess::readWrite, true).value);
    calls.writeAt(created, first, 2, 0);
    calls.sync(created);
    calls.close(created);
    // Call 10 on comes after the cut.
    calls.writeAt(fd, first, 2, 0);
    EXPECT_TRUE(calls.crashed());
    calls.close(fd);
    return snapshotOf(gameDirectory);
  }
};

TEST_F(PowerCutModelTest, KeepsWhatWasSyncedAndAChoiceOfTheRest) {
  const Bytes synced = {9, 9, 3, 4};
  const Bytes written = {9, 9, 7, 7, 7};
  struct Case {
    Survival survival;
    DirectoryBytes expected;
  };
  const std::vector<Case> cases = {
      {{Data::none, Entries::none}, {{"OLD", synced}}},
      {{Data::all, Entries::none}, {{"OLD", written}}},
      {{Data::none, Entries::all}, {{"OLD", synced}, {"NEW", {9, 9}}}},
      {{Data::all, Entries::all}, {{"OLD", written}, {"NEW", {9, 9}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(nameOf(c.survival));
    EXPECT_EQ(cutWith(c.survival), c.expected);
  }
  // The unsynced write and cut of OLD reach the disk in any order, or not;
  // the drawn survivals between them end in each of these.
  const std::set<Bytes> possible = {synced, written, {9, 9, 7, 7, 7, 7, 7, 7}, {9, 9, 3, 4, 0}};
  std::set<Bytes> seen;
  for (Data data : {Data::prefix, Data::subset, Data::tornLast, Data::mixed}) {
    for (std::uint64_t seed = 0; seed < 20; ++seed) {
      DirectoryBytes left = cutWith({data, Entries::prefix, seed});
      ASSERT_TRUE(left.contains("OLD"));
      EXPECT_TRUE(possible.contains(left["OLD"])) << ::testing::PrintToString(left["OLD"]);
      seen.insert(left["OLD"]);
      if (left.contains("NEW")) {
        EXPECT_EQ(left["NEW"], Bytes({9, 9}));
      }
    }
  }
  EXPECT_EQ(seen, possible);
}

TEST_F(PowerCutModelTest, KeepsTheTimesOfWhatItPutsBack) {
  gamekit::writeBytes(pathOf("KEPT"), {5});
  std::filesystem::last_write_time(pathOf("KEPT"), std::filesystem::file_time_type::clock::now() - std::chrono::hours(100));
  // As the file system keeps it, which may be coarser than the clock.
  auto time = std::filesystem::last_write_time(pathOf("KEPT"));
  CrashingSystemCalls calls(2, CrashingSystemCalls::kLoseUnsynced);
  auto fd = static_cast<int>(calls.open(pathOf("KEPT"), OpenAccess::readWrite, false).value);
  const std::uint8_t byte = 6;
  calls.writeAt(fd, &byte, 1, 0);
  calls.close(fd);
  EXPECT_TRUE(calls.crashed());
  EXPECT_EQ(bytesOf("KEPT"), Bytes({5}));
  EXPECT_EQ(std::filesystem::last_write_time(pathOf("KEPT")), time);
}

}  // namespace
}  // namespace zorvik::testing
