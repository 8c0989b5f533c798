// The hull lookup: the game directory's HULLSPEC.DAT, the fallback to the
// current directory's copy, and the notes either can leave.
#include <cerrno>
#include <initializer_list>
#include <filesystem>
#include <string>
#include <vector>

#include "ships/candidate_hull.h"
#include "support/foundation_helpers.h"
#include "support/game_test.h"
#include "support/hostfiles_bytes.h"

namespace zorvik::testing {
namespace {

using hostfiles::patternBytes;

// Both texts carry their outer spaces as part of the expected output. The tests join them end to
// end, once for each failed lookup, so a changed space shows up as a failure.
constexpr std::string_view kNoHullConsole = " NO HULLSPEC FOUND !";
constexpr std::string_view kNoHullNote = " NO HULLSPEC.DAT ";

// The 60 bytes of hull h as a file holds them, zeros where it ends early.
Bytes recordIn(const Bytes& file, int hullNumber) {
  Bytes record(60, 0);
  // Hull numbers count from 1, so hull 4 starts at byte 180. The bounds check in the loop lets a
  // start past the end of the file yield a record of zeros.
  std::size_t start = 60 * static_cast<std::size_t>(hullNumber - 1);
  for (std::size_t k = 0; k < 60 && start + k < file.size(); ++k) record[k] = file[start + k];
  return record;
}

Bytes recordBytes(const HullRecord& record) {
  auto bytes = zorvik::bytesOf(record);
  return Bytes(bytes.begin(), bytes.end());
}

class HullLookupTest : public GameTest {
 protected:
  // Runs the lookup for a ship with just a hull number and an owner, then returns the record held
  // in the context. That record outlives the call: a lookup that loads nothing returns what the
  // previous one left, and notes pile up until resetContext(). The owner shows in the note for a
  // hull number below 1.
  Bytes lookUp(std::int16_t hullNumber, std::int16_t owner = 3) {
    ShipRecord ship;
    ship.hullNumber = hullNumber;
    ship.owner = owner;
    lookUpCandidateHull(context(), ship);
    return recordBytes(context().hullRecord);
  }
  const std::string& statusText() { return context().journal.statusText; }

  std::string currentPath(const std::string& name) const { return currentDirectory + name; }
  void writeGameCopy(const Bytes& bytes) const { gamekit::writeBytes(pathOf("HULLSPEC.DAT"), bytes); }
  void writeCurrentCopy(const Bytes& bytes, const std::string& name = "HULLSPEC.DAT") const {
    gamekit::writeBytes(currentPath(name), bytes);
  }
  bool currentCopyExists() const { return gamekit::fileExists(currentPath("HULLSPEC.DAT")); }
};

TEST_F(HullLookupTest, GameCopyOfTenBytesOrMoreIsUsedWithoutFallback) {
  // Ten bytes is the smallest size accepted. Hull 1 gets those ten and 50 zeros, while hull 2
  // would start at byte 60 and gets zeros without any note.
  Bytes tenBytes = patternBytes(10, 0x41);
  writeGameCopy(tenBytes);

  EXPECT_EQ(lookUp(1), recordIn(tenBytes, 1));
  EXPECT_EQ(lookUp(2), Bytes(60, 0)) << "beyond the end of the file";

  EXPECT_EQ(bytesOf("HULLSPEC.DAT"), tenBytes);
  EXPECT_FALSE(currentCopyExists());
  EXPECT_EQ(statusText(), " all ok!");
  EXPECT_EQ(console.text(), "");
}

TEST_F(HullLookupTest, RecordOfAWholeGameCopyIsTheHostsRecord) {
  // A field set by hand shows that the record read back is really hull 7's.
  game.hull(7).hullFreighterTestB = 1;
  game.writeHullFile();

  EXPECT_EQ(lookUp(7), recordBytes(game.hull(7)));
  EXPECT_EQ(context().hullRecord.hullFreighterTestB, 1);
  EXPECT_EQ(lookUp(20), recordBytes(game.hull(20)));
}

TEST_F(HullLookupTest, GameCopyBelowTenBytesIsDeletedAndTheCurrentDirectoryCopyUsed) {
  Bytes currentCopy = patternBytes(1200, 0x11);
  // Here -1 stands for no file at all, and 9 is the largest size still refused.
  for (int size : {-1, 0, 9}) {
    SCOPED_TRACE(size < 0 ? "missing" : std::to_string(size) + " bytes");
    resetContext();  // each case is a run of its own
    if (size >= 0) writeGameCopy(patternBytes(static_cast<std::size_t>(size), 0x80));
    writeCurrentCopy(currentCopy);

    EXPECT_EQ(lookUp(3), recordIn(currentCopy, 3));

    EXPECT_FALSE(exists("HULLSPEC.DAT"));
    EXPECT_EQ(gamekit::readBytes(currentPath("HULLSPEC.DAT")), currentCopy);
    EXPECT_EQ(statusText(), " all ok!");
    EXPECT_EQ(console.text(), "");
  }
}

TEST_F(HullLookupTest, CurrentDirectoryCopyBelow200BytesLeavesConsoleTextAndNote) {
  struct Case {
    std::size_t size;
    bool noted;
  };
  // The two sizes sit on either side of the limit. The game directory has no copy here, so both
  // cases go through the fallback.
  for (Case c : {Case{200, false}, Case{199, true}}) {
    SCOPED_TRACE(c.size);
    resetContext();
    // Only the text this lookup adds is compared, whatever the console held before.
    std::size_t consoleBefore = console.text().size();
    Bytes currentCopy = patternBytes(c.size, 0x31);
    writeCurrentCopy(currentCopy);

    // Hull 4 lies at bytes 180 … 239: partly beyond the end of either copy.
    EXPECT_EQ(lookUp(4), recordIn(currentCopy, 4));

    EXPECT_EQ(console.text().substr(consoleBefore), std::string(c.noted ? kNoHullConsole : ""));
    EXPECT_EQ(statusText(), c.noted ? " all ok! NO HULLSPEC.DAT " : " all ok!");
    EXPECT_FALSE(exists("HULLSPEC.DAT"));
  }
}

TEST_F(HullLookupTest, NoCopyAnywhereGivesZerosAndTheNoteOnEveryLookup) {
  // A value left in the record beforehand shows that a lookup without a file clears it instead of
  // leaving it alone.
  context().hullRecord.hullFreighterTestA = 7;

  for (std::int16_t hull : std::initializer_list<std::int16_t>{1, 2, 600}) {
    EXPECT_EQ(lookUp(hull), Bytes(60, 0)) << "hull " << hull;
  }

  std::string noHull(kNoHullConsole);
  EXPECT_EQ(console.text(), noHull + noHull + noHull) << "no line end after the text";
  std::string note(kNoHullNote);
  EXPECT_EQ(statusText(), " all ok!" + note + note + note);
  EXPECT_FALSE(exists("HULLSPEC.DAT"));
  // What remains is an empty file in the current directory. At 0 bytes it is still under the
  // 200-byte limit, in line with a note on every lookup.
  ASSERT_TRUE(currentCopyExists());
  EXPECT_TRUE(gamekit::readBytes(currentPath("HULLSPEC.DAT")).empty());
}

TEST_F(HullLookupTest, HullNumberBelowOneTouchesNoFileAndKeepsTheRecord) {
  EXPECT_EQ(lookUp(0), Bytes(60, 0)) << "no lookup has read a file yet";

  game.writeHullFile();
  // A real record is loaded first, so that keeping it can be told apart from clearing it to zeros.
  Bytes hull2 = lookUp(2);
  ASSERT_EQ(hull2, recordBytes(game.hull(2)));
  context().journal.appendNote(" earlier note");

  struct Case {
    std::int16_t hull;
    std::int16_t owner;
    const char* note;
  };
  // The first lookup above left its note before the earlier one.
  std::string expectedStatus = " all ok! Hull spec problem player #  3 earlier note";
  // The number follows "# " with a place for its sign, blank when positive, and is not padded to a
  // width: 3 gives "#  3", 11 gives "#  11" and -2 gives "# -2".
  for (Case c : {Case{0, 3, " Hull spec problem player #  3"}, Case{-1, 11, " Hull spec problem player #  11"},
                 Case{-32768, -2, " Hull spec problem player # -2"}}) {
    SCOPED_TRACE(c.hull);
    std::size_t callsBefore = system.calls().size();

    EXPECT_EQ(lookUp(c.hull, c.owner), hull2);

    EXPECT_EQ(system.calls().size(), callsBefore) << "no file is touched";
    // All lookups share one context, so each note is added behind the earlier ones.
    expectedStatus += c.note;
  }
  EXPECT_EQ(statusText(), expectedStatus);
  EXPECT_EQ(console.text(), "");
}

TEST_F(HullLookupTest, HullNumbersFrom548OnReachTheirRecords) {
  game.hull(600).hullFreighterTestC = 5;
  game.writeHullFile();
  ASSERT_EQ(bytesOf("HULLSPEC.DAT").size(), 36000u);

  // Hull 547 starts at byte 32760 and hull 548 at 32820, the first start above 32767, the largest
  // signed 16-bit value. An offset held in 16 bits would go wrong from there on.
  for (std::int16_t hull : std::initializer_list<std::int16_t>{547, 548, 549, 600}) {
    EXPECT_EQ(lookUp(hull), recordBytes(game.hull(hull))) << "hull " << hull;
  }
  EXPECT_EQ(context().hullRecord.hullFreighterTestC, 5);
  // Hull 601 would start at byte 36000, exactly the end of the file. Such numbers give zeros with
  // no note and no fallback.
  for (std::int16_t hull : std::initializer_list<std::int16_t>{601, 32767}) {
    EXPECT_EQ(lookUp(hull), Bytes(60, 0)) << "hull " << hull;
  }
  EXPECT_EQ(statusText(), " all ok!");
  EXPECT_FALSE(currentCopyExists());
  // Looking beyond the end must not make the file longer.
  EXPECT_EQ(bytesOf("HULLSPEC.DAT").size(), 36000u);
}

TEST_F(HullLookupTest, CurrentDirectoryCopyIsFoundIgnoringLetterCase) {
  Bytes currentCopy = patternBytes(1200, 0x15);
  // The game directory has no copy, so the lookup has to reach this one through the fallback.
  writeCurrentCopy(currentCopy, "hullspec.dat");

  EXPECT_EQ(lookUp(5), recordIn(currentCopy, 5));

  EXPECT_EQ(statusText(), " all ok!");
  EXPECT_EQ(namesIn(currentDirectory), std::vector<std::string>{"hullspec.dat"}) << "no upper-case copy is made beside it";
}

// The deletion is made at the commit, and fails there; until then the
// lookup sees the copy as gone.
TEST_F(HullLookupTest, FailedDeleteOfTheGameCopyEndsTheRun) {
  writeGameCopy(patternBytes(5, 0x01));
  system.failOn(Operation::remove, "HULLSPEC.DAT", EACCES);

  // The check that the copy looks gone has to stand between the lookup and the commit, since the
  // commit ends in the failure and nothing after it would run.
  EXPECT_EQ(hostfiles::failureNumberOf([&] {
              lookUp(1);
              EXPECT_FALSE(context().game.openExisting("HULLSPEC.DAT"));
              commit();
            }),
            75);
}

// Adds nothing to the fixture; it gives the test that plays a whole turn a suite name of its own.
class HullLookupTurnTest : public HullLookupTest {};

TEST_F(HullLookupTurnTest, TurnWithoutAnyHullFileNotesEveryLookup) {
  game.config.birdmenCloakFreighters = 1;
  // Two ships set up alike lead to two lookups in the turn, hence two console texts and two notes
  // below.
  for (int i : {4, 9}) {
    ShipRecord& ship = game.ship(i);
    ship.owner = 3;
    ship.friendlyCode.set("clk");
    ship.fuel = 1;
    ship.hullNumber = 1;
  }
  game.writeAll();
  // Must come after writeAll(), which writes the hull file along with the others.
  std::filesystem::remove(pathOf("HULLSPEC.DAT"));

  std::string shown = runTurn();

  std::string noHull(kNoHullConsole);
  EXPECT_EQ(shown, "\n Executing Zorvik!  Parity check: ok.\n" + noHull + noHull + "\n");
  std::string note(kNoHullNote);
  std::string line = lastLogLine();
  std::string ending = "|  all ok!" + note + note;
  // Stops the test before the subtraction below could wrap around on a line shorter than the
  // ending. Only the end is compared, as the notes stand last on the line.
  ASSERT_GE(line.size(), ending.size());
  EXPECT_EQ(line.substr(line.size() - ending.size()), ending) << line;
  EXPECT_FALSE(exists("HULLSPEC.DAT"));
  ASSERT_TRUE(currentCopyExists());
  EXPECT_TRUE(gamekit::readBytes(currentPath("HULLSPEC.DAT")).empty());
}

}  // namespace
}  // namespace zorvik::testing
