// The run log: one two-line entry per completed run, byte for byte, and the
// byte-26 rule at the end of an old log.
#include <cerrno>
#include <filesystem>

#include "run/log_entry.h"
#include "support/foundation_helpers.h"
#include "support/game_test.h"

namespace zorvik::testing {
namespace {

// Plays turns, or calls writeLogEntry on a prepared context, and compares ZORVIK.LOG with entries
// put together by the helpers. SetUp lays a complete game on disk, so a test that changes the game
// in memory has to write it again before the turn. The star line is 51 bytes long: a blank, 47
// stars and three bytes of line end.
const std::string kStarLine = " " + std::string(47, '*') + "\r\r\n";

// One entry as the log holds it: the star line, then the blank, the date,
// three blanks, the count as a console number, " actions | ", the status text.
std::string entry(const std::string& date, const std::string& count, const std::string& status) {
  // The count brings its own blanks, as in " 0 " or "-5 ": a minus takes the place of the leading
  // blank.
  return kStarLine + " " + date + "   " + count + " actions | " + status + "\r\n";
}

// What a run without actions or notes logs on the date at which the fixture's clock starts. It is
// built from kStarLine when the program starts, so it has to stand below it.
const std::string kQuietEntry = entry("12-21-2024", " 0 ", " all ok!");

class LogEntryTest : public GameTest {
 protected:
  void SetUp() override { game.writeAll(); }
};

TEST_F(LogEntryTest, CompletedRunStartsAMissingLogWithItsEntry) {
  ASSERT_FALSE(exists("ZORVIK.LOG"));
  runTurn();
  EXPECT_EQ(kStarLine.size(), 51u);
  // Spelled out in full, so that the helpers' idea of an entry is held against plain text.
  EXPECT_EQ(logText(), " ***********************************************\r\r\n"
                       " 12-21-2024    0  actions |  all ok!\r\n");
}

TEST_F(LogEntryTest, TwoRunsAppendTwoEntries) {
  runTurn();
  clock.date = {2025, 1, 2};
  runTurn();
  EXPECT_EQ(logText(), kQuietEntry + entry("01-02-2025", " 0 ", " all ok!"));
}

TEST_F(LogEntryTest, DateAndActionCountTakeTheirForms) {
  struct Case {
    CalendarDate date;
    std::int16_t actions;
    std::string note;
    std::string line;
  };
  const std::vector<Case> cases = {
      {{2024, 12, 21}, 3, "", " 12-21-2024    3  actions |  all ok!"},
      {{2025, 3, 7}, 12, " *BAD DATAFILE!* ", " 03-07-2025    12  actions |  all ok! *BAD DATAFILE!* "},
      {{2030, 10, 1}, -5, "", " 10-01-2030   -5  actions |  all ok!"},
      {{2024, 1, 31}, -32768, "", " 01-31-2024   -32768  actions |  all ok!"},
      {{2024, 2, 29}, 32767, "", " 02-29-2024    32767  actions |  all ok!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::filesystem::remove(pathOf("ZORVIK.LOG"));
    // Without a new context the notes of the case before would still be in the status text. The
    // reference is taken only afterwards, to get the new one.
    resetContext();
    RunContext& run = context();
    clock.date = c.date;
    run.journal.actionCount = c.actions;
    if (!c.note.empty()) run.journal.appendNote(c.note);

    writeLogEntry(run);

    EXPECT_EQ(logText(), kStarLine + c.line + "\r\n");
    EXPECT_EQ(run.journal.statusText, " all ok!" + c.note);  // read, not changed
  }
}

TEST_F(LogEntryTest, ActionCountWrapsAtSixteenBits) {
  RunContext& run = context();
  run.journal.actionCount = 32767;
  // One step past the largest 16-bit value gives the smallest.
  run.journal.countAction();
  writeLogEntry(run);
  EXPECT_EQ(lastLogLine(), " 12-21-2024   -32768  actions |  all ok!");
}

TEST_F(LogEntryTest, EntryOverwritesTheFirstByte26AmongTheLast128) {
  struct Case {
    const char* label;
    std::size_t size;
    std::vector<std::size_t> byte26At;
    std::size_t writtenFrom;
  };
  // With 300 bytes the window is 172 to 299, so a 26 at 171 is left alone and the entry is
  // appended. A log of 40 bytes lies in the window as a whole.
  const std::vector<Case> cases = {
      {"no byte 26", 300, {}, 300},
      {"last byte", 300, {299}, 299},
      {"first byte of the window", 300, {172}, 172},
      {"just before the window", 300, {171}, 300},
      {"before and inside the window", 300, {100, 250}, 250},
      {"two inside", 300, {200, 290}, 200},
      {"short log, first byte", 40, {0}, 0},
      {"short log, middle", 40, {17, 30}, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The pattern must have no 26 of its own in the window ahead of the expected place, or the
    // entry would start there.
    Bytes old = patternBytes(c.size, 3);
    for (std::size_t at : c.byte26At) old[at] = 26;
    gamekit::writeBytes(pathOf("ZORVIK.LOG"), old);

    runTurn();

    // Written over from there on; what lies beyond the entry stays.
    Bytes expected(old.begin(), old.begin() + static_cast<std::ptrdiff_t>(c.writtenFrom));
    Bytes added = bytesOfText(kQuietEntry);
    expected.insert(expected.end(), added.begin(), added.end());
    // The entry is 89 bytes long. Written from 172 it ends before 261, and the old bytes 261 to
    // 299 stay; written from 250 it passes the old end and nothing is left over.
    if (expected.size() < old.size()) expected.insert(expected.end(), old.begin() + static_cast<std::ptrdiff_t>(expected.size()), old.end());
    EXPECT_EQ(bytesOf("ZORVIK.LOG"), expected);
  }
}

TEST_F(LogEntryTest, RunsThatDoNotCompleteLeaveTheLogAlone) {
  Bytes old = bytesOfText(kQuietEntry + entry("12-20-2024", " 4 ", " all ok!"));
  gamekit::writeBytes(pathOf("ZORVIK.LOG"), old);

  gamekit::writeBytes(pathOf("ZORVIK.DAT"), patternBytes(10));  // fails the parity check
  runTurn();
  EXPECT_EQ(bytesOf("ZORVIK.LOG"), old);

  // Without good tables the second run would stop at the parity check again and never reach
  // ZORVIK.CFG.
  game.writeBuildingFile();
  std::filesystem::remove(pathOf("ZORVIK.CFG"));
  std::filesystem::create_directory(pathOf("ZORVIK.CFG"));  // ends in the error trap
  EXPECT_TRUE(runTurn().ends_with(" Error nr.  75 \n"));
  EXPECT_EQ(bytesOf("ZORVIK.LOG"), old);
}

TEST_F(LogEntryTest, FailingLogWriteUndoesTheSavedTablesWithTheRestOfTheTurn) {
  // The order gives the turn something to save, and has to be placed before writeAll puts it on
  // disk.
  placeStadiumOrder();
  game.writeAll();
  Bytes data = bytesOf("ZORVIK.DAT");
  system.failOn(Operation::write, "ZORVIK.LOG", ENOSPC);

  EXPECT_EQ(runTurn(), "\n Executing Zorvik!  Parity check: ok.\n Error nr.  61 \n");

  EXPECT_EQ(system.count(Operation::write, "ZORVIK.DAT"), 2) << "saved, then put back";
  EXPECT_EQ(bytesOf("ZORVIK.DAT"), data);
  EXPECT_EQ(logText(), "");
}

// Every entry above 99 adds a 27-byte note: 1213 of them bring the status text
// to 32759 bytes, one more would pass 32767.
TEST_F(LogEntryTest, StatusTextOfManyNotesIsLoggedWholeUpToItsLimit) {
  const std::string note = " *BAD VALUE IN ZORVIK.DAT* ";
  for (int k = 1; k <= 1213; ++k) game.buildings.entry(k) = 100;
  game.writeBuildingFile();

  EXPECT_EQ(runTurn(), "\n Executing Zorvik!  Parity check: ok.\n\n");

  std::string status = " all ok!";
  for (int k = 1; k <= 1213; ++k) status += note;
  ASSERT_EQ(status.size(), 32759u);
  EXPECT_EQ(logText(), entry("12-21-2024", " 0 ", status));
}

TEST_F(LogEntryTest, StatusTextPastItsLimitEndsTheRunWithFailureFive) {
  // 1214 notes of 27 bytes and the 8 bytes of " all ok!" make 32786, past 32767.
  for (int k = 1; k <= 1214; ++k) game.buildings.entry(k) = 100;
  game.writeBuildingFile();
  Bytes data = bytesOf("ZORVIK.DAT");

  EXPECT_EQ(runTurn(), "\n Executing Zorvik!  Parity check: ok.\n Error nr.  5 \n");

  EXPECT_FALSE(exists("ZORVIK.LOG"));
  EXPECT_EQ(bytesOf("ZORVIK.DAT"), data);  // not saved: its entries of 100 stay
  EXPECT_TRUE(diagnostics.text().ends_with(" (error 5)\n")) << diagnostics.text();
}

}  // namespace
}  // namespace zorvik::testing
