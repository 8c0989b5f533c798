// Freighter cloaking: Birdmen freighters with "CLK" or "clk" start cloaking,
// and SCD.HST remembers them from run to run while they hold the order.
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "ships/freighter_cloaking.h"
#include "support/foundation_helpers.h"
#include "support/ships_game_test.h"

namespace zorvik::testing {
namespace {

// Not one of the hulls 11 to 13 that the fixture marks, so a ship with it passes the hull tests.
constexpr std::int16_t kFreighterHull = 5;
const std::string kCloakingText = "<<< Cloaking ship >>>\r\r";

// A freighter of player 3 that meets every start condition.
void makeCandidate(ShipRecord& ship) {
  // Fuel and level sit at the edge of what starts: fuel 0 and level 11 both fail in kStartCases.
  // The order may be anything but 10.
  ship.owner = 3;
  ship.friendlyCode.set("clk");
  ship.fuel = 1;
  ship.cloakLevel = 10;
  ship.orderCode = 0;
  ship.hullNumber = kFreighterHull;
}

// A ship that the rule cloaked in an earlier run and that still holds the order.
void makeCloaked(ShipRecord& ship) {
  // Order 10 fails the start test, so only the flag in SCD.HST can keep such a ship cloaked. The
  // flag is not set here: the caller sets game.cloakFlags and writes it.
  makeCandidate(ship);
  ship.friendlyCode.set("CLK");
  ship.orderCode = 10;
}

// The message about the ship with shipId 0 … 999.
std::string cloakingMessage(int shipId) {
  // Pads to three digits behind the fixed 0, so 44 gives "(-s0044)". More than three digits would
  // make the unsigned subtraction wrap round, hence the limit of 999.
  std::string digits = std::to_string(shipId);
  return "(-s0" + std::string(3 - digits.size(), '0') + digits + ")" + kCloakingText;
}

// Gives the record a start should leave on the disk: order 10, and level 10 even where it was -5
// before. It works on a copy, so the ship in game keeps its values from before the run.
ShipRecord started(ShipRecord ship) {
  ship.orderCode = 10;
  ship.cloakLevel = 10;
  return ship;
}

class FreighterCloakingTest : public ShipsGameTest {
 protected:
  // Switches the rule on and gives hulls 11, 12 and 13 one failing hull test each. The -1 shows
  // that a negative value counts as set too. These are changes in memory, so a test has to call
  // game.writeAll() before it runs the rule.
  FreighterCloakingTest() {
    game.config.birdmenCloakFreighters = 1;
    game.hull(11).hullFreighterTestA = 1;
    game.hull(12).hullFreighterTestB = -1;
    game.hull(13).hullFreighterTestC = 1;
  }

  // Zeroes the 500 two-byte marks, so that a mark found after the next run was made by that run
  // and is not left from an earlier one. The file is then 1000 bytes long, without the shield
  // levels the rule adds when it creates it.
  void clearMarks() { gamekit::writeBytes(pathOf("CLOAKC.HST"), Bytes(1000, 0)); }
};

// Four runs over the same files: each one starts from the ships, flags and messages the one before
// it left, so their order matters. The game object does not follow the disk by itself.
TEST_F(FreighterCloakingTest, StartsStaysCloakedLosesTheFlagWithTheOrderAndStartsAgain) {
  ShipRecord& ship = game.ship(7);
  makeCandidate(ship);
  // Differs from the ship's index 7, so the message shows which of the two it is made from.
  ship.shipId = 321;
  game.writeAll();
  Bytes shipFile = bytesOf("SHIP.HST");

  // Run 1: the ship starts.
  runTurn();
  // The ship in game is still as it was before the run, so started() gives the expected record.
  // Comparing the whole file also catches a write to any other ship.
  EXPECT_EQ(bytesOf("SHIP.HST"), withShip(shipFile, 7, started(game.ship(7))));
  EXPECT_TRUE(shipOnDisk(7).friendlyCode.is("clk"));
  auto messages = outbox();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].recipient, 3);
  EXPECT_EQ(messages[0].text, cloakingMessage(321));
  EXPECT_EQ(entryOf("CLOAKC.HST", 7), 1);
  EXPECT_EQ(entryOf("SCD.HST", 7), 1);
  // The log counts two for a start, one for a ship that stays cloaked (run 2) and none for a lost
  // flag (run 3).
  EXPECT_EQ(lastLogLine(), logLine(2));

  // Run 2: nothing changed, the ship stays cloaked and is marked again.
  shipFile = bytesOf("SHIP.HST");
  clearMarks();
  // The call counts run on over all the runs of a test, so each run is measured by the difference.
  long shipWrites = callsOn(Operation::write, "SHIP.HST");
  runTurn();
  EXPECT_EQ(bytesOf("SHIP.HST"), shipFile);
  // The record is written back once even though no byte of it changes.
  EXPECT_EQ(callsOn(Operation::write, "SHIP.HST") - shipWrites, 1);
  // Still the message of run 1 alone: staying cloaked sends none.
  EXPECT_EQ(outbox().size(), 1u);
  EXPECT_EQ(entryOf("CLOAKC.HST", 7), 1);
  EXPECT_EQ(entryOf("SCD.HST", 7), 1);
  EXPECT_EQ(lastLogLine(), logLine(1));

  // Run 3: the owner gives another order and keeps the code at "CLK".
  takeShipsFromDisk();
  // Order 3 would pass the start test, but the flag is still set from run 2. This run therefore
  // only clears the flag, and the start has to wait for run 4.
  game.ship(7).orderCode = 3;
  game.ship(7).friendlyCode.set("CLK");
  game.writeShipFile();
  shipFile = bytesOf("SHIP.HST");
  clearMarks();
  shipWrites = callsOn(Operation::write, "SHIP.HST");
  long hullOpens = callsOn(Operation::open, "HULLSPEC.DAT");
  long markWrites = callsOn(Operation::write, "CLOAKC.HST");
  runTurn();
  EXPECT_EQ(callsOn(Operation::open, "HULLSPEC.DAT") - hullOpens, 1) << "the lookup is made before the flag is seen";
  EXPECT_EQ(bytesOf("SHIP.HST"), shipFile);
  EXPECT_EQ(callsOn(Operation::write, "SHIP.HST") - shipWrites, 0);
  EXPECT_EQ(callsOn(Operation::write, "CLOAKC.HST") - markWrites, 0);
  EXPECT_EQ(entryOf("SCD.HST", 7), 0);
  EXPECT_EQ(outbox().size(), 1u);
  EXPECT_EQ(lastLogLine(), logLine(0));

  // Run 4: with the flag gone the ship starts afresh.
  runTurn();
  // Run 3 left the ship file alone, so shipFile still serves as the state before this run.
  EXPECT_EQ(bytesOf("SHIP.HST"), withShip(shipFile, 7, started(game.ship(7))));
  EXPECT_TRUE(shipOnDisk(7).friendlyCode.is("CLK"));
  messages = outbox();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1].recipient, 3);
  EXPECT_EQ(messages[1].text, cloakingMessage(321));
  EXPECT_EQ(entryOf("CLOAKC.HST", 7), 1);
  EXPECT_EQ(entryOf("SCD.HST", 7), 1);
  EXPECT_EQ(lastLogLine(), logLine(2));
}

// One change made to a ship from makeCandidate, and whether the ship still starts. The change is a
// plain function pointer, so the lambdas in the table cannot capture anything.
struct StartCase {
  const char* what;
  void (*change)(ShipRecord&);
  bool starts;
};

// The position in the table is the ship's number less one. Some values differ from a limit only in
// the high byte: order 266 is 256 + 10 and owner 259 is 256 + 3, while freighterTestC 256 has a
// low byte of zero, so a comparison of single bytes would get them wrong. Hull 14 must stay right
// after hull 13: it shows that a lookup replaces the failing record read before it. Of the code's
// letters, only all lower or all upper case will do.
const std::vector<StartCase> kStartCases = {
    {"all conditions met", [](ShipRecord&) {}, true},
    {"code CLK", [](ShipRecord& s) { s.friendlyCode.set("CLK"); }, true},
    {"cloakLevel negative", [](ShipRecord& s) { s.cloakLevel = -5; }, true},
    {"cloakLevel lowest", [](ShipRecord& s) { s.cloakLevel = -32768; }, true},
    {"cloakLevel 0", [](ShipRecord& s) { s.cloakLevel = 0; }, true},
    {"cloakLevel 11", [](ShipRecord& s) { s.cloakLevel = 11; }, false},
    {"cloakLevel 300", [](ShipRecord& s) { s.cloakLevel = 300; }, false},
    {"orderCode 9", [](ShipRecord& s) { s.orderCode = 9; }, true},
    {"orderCode -10", [](ShipRecord& s) { s.orderCode = -10; }, true},
    {"orderCode 266", [](ShipRecord& s) { s.orderCode = 266; }, true},
    {"orderCode 10", [](ShipRecord& s) { s.orderCode = 10; }, false},
    {"fuel large", [](ShipRecord& s) { s.fuel = 32767; }, true},
    {"fuel 0", [](ShipRecord& s) { s.fuel = 0; }, false},
    {"fuel negative", [](ShipRecord& s) { s.fuel = -1; }, false},
    {"owner 2", [](ShipRecord& s) { s.owner = 2; }, false},
    {"owner 4", [](ShipRecord& s) { s.owner = 4; }, false},
    {"owner 259", [](ShipRecord& s) { s.owner = 259; }, false},
    {"freighterTestA 1", [](ShipRecord& s) { s.freighterTestA = 1; }, false},
    {"freighterTestB -1", [](ShipRecord& s) { s.freighterTestB = -1; }, false},
    {"freighterTestC 256", [](ShipRecord& s) { s.freighterTestC = 256; }, false},
    {"hullFreighterTestA 1", [](ShipRecord& s) { s.hullNumber = 11; }, false},
    {"hullFreighterTestB -1", [](ShipRecord& s) { s.hullNumber = 12; }, false},
    {"hullFreighterTestC 1", [](ShipRecord& s) { s.hullNumber = 13; }, false},
    {"hull after a failing one", [](ShipRecord& s) { s.hullNumber = 14; }, true},
    {"code Clk", [](ShipRecord& s) { s.friendlyCode.set("Clk"); }, false},
    {"code cLk", [](ShipRecord& s) { s.friendlyCode.set("cLk"); }, false},
    {"code clK", [](ShipRecord& s) { s.friendlyCode.set("clK"); }, false},
    {"code CLk", [](ShipRecord& s) { s.friendlyCode.set("CLk"); }, false},
    {"code cLK", [](ShipRecord& s) { s.friendlyCode.set("cLK"); }, false},
    {"code ClK", [](ShipRecord& s) { s.friendlyCode.set("ClK"); }, false},
    {"code cl", [](ShipRecord& s) { s.friendlyCode.set("cl"); }, false},
    {"code  CL", [](ShipRecord& s) { s.friendlyCode.set(" CL"); }, false},
};

// All cases share one run, each on its own ship, so a case that spoils its neighbour's record,
// flag or mark shows up as well.
TEST_F(FreighterCloakingTest, StartsOnlyWhenEveryConditionHolds) {
  for (std::size_t k = 0; k < kStartCases.size(); ++k) {
    ShipRecord& ship = game.ship(static_cast<int>(k) + 1);
    makeCandidate(ship);
    kStartCases[k].change(ship);
  }
  game.writeAll();
  Bytes shipFile = bytesOf("SHIP.HST");

  runTurn();

  Bytes expectedShips = shipFile;
  std::vector<std::string> expectedMessages;
  int starters = 0;
  for (std::size_t k = 0; k < kStartCases.size(); ++k) {
    const StartCase& c = kStartCases[k];
    SCOPED_TRACE(c.what);
    int index = static_cast<int>(k) + 1;
    EXPECT_EQ(entryOf("SCD.HST", index), c.starts ? 1 : 0);
    EXPECT_EQ(entryOf("CLOAKC.HST", index), c.starts ? 1 : 0);
    if (c.starts) {
      ShipRecord after = started(game.ship(index));
      EXPECT_EQ(rawBytes(shipOnDisk(index)), rawBytes(after));
      // Collects every start in one image of the file, compared as a whole after the loop.
      expectedShips = withShip(expectedShips, index, after);
      // The messages are expected in ship order, and each names the ship by its index, since these
      // ships keep the shipId the game gave them.
      expectedMessages.push_back(cloakingMessage(index));
      ++starters;
    }
  }
  EXPECT_EQ(bytesOf("SHIP.HST"), expectedShips) << "records that do not start stay as they were";
  std::vector<std::string> messages;
  for (const auto& message : outbox()) {
    EXPECT_EQ(message.recipient, 3);
    messages.push_back(message.text);
  }
  EXPECT_EQ(messages, expectedMessages);
  // Two for each start: the table has 10 starting cases, so the log should say 20.
  EXPECT_EQ(lastLogLine(), logLine(2 * starters));
}

// One change made to a ship from makeCloaked, with its flag in SCD.HST before and after the run.
// marked says whether the ship is kept cloaked, which means a mark in CLOAKC.HST, one write of its
// record and one action in the log.
struct FlagCase {
  const char* what;
  void (*change)(ShipRecord&);
  std::int16_t flagBefore;
  std::int16_t flagAfter;
  bool marked;
};

// Flag 1 with order 10 and a level of at most 10 keeps the ship cloaked, whatever its owner, code,
// fuel or hull. A level of 11 clears even a flag of 7. At level 10 a flag of 7 or -1 neither marks
// the ship nor is cleared, and 7 also bars a start with order 0. Order 10 without a flag does
// nothing.
const std::vector<FlagCase> kFlagCases = {
    {"holds the order", [](ShipRecord&) {}, 1, 1, true},
    {"owner changed", [](ShipRecord& s) { s.owner = 5; }, 1, 1, true},
    {"code changed", [](ShipRecord& s) { s.friendlyCode.set("abc"); }, 1, 1, true},
    {"fuel and freighter fields changed",
     [](ShipRecord& s) {
       s.fuel = 0;
       s.freighterTestA = 1;
       s.hullNumber = 11;
     },
     1, 1, true},
    {"cloakLevel negative", [](ShipRecord& s) { s.cloakLevel = -3; }, 1, 1, true},
    {"cloakLevel 11", [](ShipRecord& s) { s.cloakLevel = 11; }, 1, 0, false},
    {"order given up", [](ShipRecord& s) { s.orderCode = 0; }, 1, 0, false},
    {"order given up, another owner",
     [](ShipRecord& s) {
       s.orderCode = 0;
       s.owner = 5;
     },
     1, 0, false},
    {"order given up, cloakLevel 11",
     [](ShipRecord& s) {
       s.orderCode = 0;
       s.cloakLevel = 11;
     },
     1, 0, false},
    {"order 10 without flag", [](ShipRecord&) {}, 0, 0, false},
    {"order 10 without flag, cloakLevel 12", [](ShipRecord& s) { s.cloakLevel = 12; }, 0, 0, false},
    {"damaged flag 7 with the order", [](ShipRecord&) {}, 7, 7, false},
    {"damaged flag 7 meeting the start test", [](ShipRecord& s) { s.orderCode = 0; }, 7, 7, false},
    {"damaged flag 7, cloakLevel 11", [](ShipRecord& s) { s.cloakLevel = 11; }, 7, 0, false},
    {"damaged flag -1 with the order", [](ShipRecord&) {}, -1, -1, false},
};

TEST_F(FreighterCloakingTest, FlagLastsWhileTheOrderHoldsAtLevelTenOrLess) {
  for (std::size_t k = 0; k < kFlagCases.size(); ++k) {
    int index = 2 * static_cast<int>(k) + 1;  // every other ship, so neighbours show stray writes
    makeCloaked(game.ship(index));
    kFlagCases[k].change(game.ship(index));
    // The array counts from 0 and the ships from 1.
    game.cloakFlags[static_cast<std::size_t>(index - 1)] = kFlagCases[k].flagBefore;
  }
  game.writeAll();
  // Needed besides writeAll, which leaves no SCD.HST behind; without it the run would begin with
  // all flags at zero.
  game.writeCloakFlags();
  Bytes shipFile = bytesOf("SHIP.HST");

  runTurn();

  Bytes expectedFlags;
  int marked = 0;
  for (std::size_t k = 0; k < kFlagCases.size(); ++k) {
    const FlagCase& c = kFlagCases[k];
    SCOPED_TRACE(c.what);
    int index = 2 * static_cast<int>(k) + 1;
    EXPECT_EQ(entryOf("SCD.HST", index), c.flagAfter);
    EXPECT_EQ(entryOf("CLOAKC.HST", index), c.marked ? 1 : 0);
    if (c.marked) ++marked;
  }
  // 500 flags of two bytes each.
  EXPECT_EQ(bytesOf("SCD.HST").size(), 1000u);
  for (int i = 2; i <= 500; i += 2) EXPECT_EQ(entryOf("SCD.HST", i), 0) << "flag " << i;
  EXPECT_EQ(bytesOf("SHIP.HST"), shipFile) << "a ship that stays cloaked is written back as read";
  // One write for each ship kept cloaked, five in this table, and none for a ship whose flag is
  // cleared or left alone.
  EXPECT_EQ(callsOn(Operation::write, "SHIP.HST"), marked);
  EXPECT_TRUE(outbox().empty());
  EXPECT_EQ(lastLogLine(), logLine(marked));
}

TEST_F(FreighterCloakingTest, MissingFlagFileStartsAllFlagsAtZeroAndIsWrittenWhole) {
  // The last ship shows that the whole range is covered.
  makeCandidate(game.ship(500));
  game.writeAll();
  ASSERT_FALSE(exists("SCD.HST"));

  runTurn();

  Bytes flags = bytesOf("SCD.HST");
  Bytes expected(1000, 0);
  // Ship 500 has its entry at 2 * (500 - 1) = 998, low byte first.
  expected[998] = 1;
  EXPECT_EQ(flags, expected);
  Bytes marks(2000, 0);
  marks[998] = 1;
  EXPECT_EQ(bytesOf("CLOAKC.HST"), marks) << "created whole: 500 marks and 500 shield levels, all zero but one";
  EXPECT_EQ(shipOnDisk(500).orderCode, 10);
}

// Calls the rule by itself instead of a whole turn, so the opens and closes seen are its own. The
// commit has to follow, because the files are closed, and the new ones made, only there.
TEST_F(FreighterCloakingTest, FilesAreUsedInOrderFlagsPassThenFlags) {
  makeCandidate(game.ship(2));
  game.writeAll();

  cloakFreighters(context());
  commit();

  // Each file is opened once, at its first use, and held to the commit; the
  // two the rule creates are opened when the commit makes them.
  std::vector<std::string> traffic;
  for (const auto& call : system.calls()) {
    std::string name = std::filesystem::path(call.path).filename().string();
    // The message to the owner goes out through these two, which are not part of the order checked
    // here.
    if (name == "MESSPNT.TMP" || name == "MESS.TMP") continue;
    // Attempts that fail, as on a file that does not exist yet, are left out.
    if (call.operation == Operation::open && call.error == 0) traffic.push_back("open " + name);
    if (call.operation == Operation::close) traffic.push_back("close " + name);
  }
  std::vector<std::string> expected = {"open SHIP.HST",   "open HULLSPEC.DAT", "open SCD.HST",
                                       "open CLOAKC.HST", "close SCD.HST",     "close SHIP.HST",
                                       "close HULLSPEC.DAT", "close CLOAKC.HST"};
  EXPECT_EQ(traffic, expected);
  // The single start counts as two actions.
  EXPECT_EQ(context().journal.actionCount, 2);
  EXPECT_EQ(context().journal.statusText, " all ok!");
  EXPECT_EQ(console.text(), "") << "the rule prints nothing of its own";
}

// With no hull file the lookup yields a record of zeros, which passes the hull tests, so ship 1
// still starts. Ships 1 and 2 are looked up and leave a note each; ships 3 and 4 are settled
// without a lookup.
TEST_F(FreighterCloakingTest, WithoutHullFileEveryLookupMeetsZerosAndLeavesItsNotes) {
  makeCandidate(game.ship(1));
  makeCandidate(game.ship(2));
  game.cloakFlags[1] = 7;  // looked up, but cannot start
  makeCandidate(game.ship(3));
  game.ship(3).owner = 4;  // no lookup
  makeCloaked(game.ship(4));
  game.cloakFlags[3] = 1;  // no lookup
  game.writeAll();
  game.writeCloakFlags();
  // Has to come after writeAll, or the file would be there again for the run.
  std::filesystem::remove(pathOf("HULLSPEC.DAT"));

  std::string shown = runTurn();

  std::size_t notes = 0;
  for (std::size_t at = shown.find(" NO HULLSPEC FOUND !"); at != std::string::npos;
       at = shown.find(" NO HULLSPEC FOUND !", at + 1)) {
    ++notes;
  }
  EXPECT_EQ(notes, 2u) << shown;
  // Three actions: two for the start of ship 1 and one for ship 4, which stays cloaked.
  EXPECT_EQ(lastLogLine(), logLine(3, " all ok! NO HULLSPEC.DAT  NO HULLSPEC.DAT "));
  EXPECT_EQ(shipOnDisk(1).orderCode, 10);
  EXPECT_EQ(entryOf("SCD.HST", 1), 1);
  EXPECT_EQ(shipOnDisk(2).orderCode, 0);
  EXPECT_EQ(entryOf("SCD.HST", 2), 7);
  EXPECT_EQ(entryOf("CLOAKC.HST", 4), 1);
  // The missing file is not made in the game directory; an empty one appears in the current
  // directory instead.
  EXPECT_FALSE(exists("HULLSPEC.DAT"));
  EXPECT_TRUE(gamekit::fileExists(currentDirectory + "HULLSPEC.DAT"));
  EXPECT_TRUE(gamekit::readBytes(currentDirectory + "HULLSPEC.DAT").empty());
  EXPECT_EQ(outbox().size(), 1u);
}

TEST_F(FreighterCloakingTest, HullNumberBelowOneKeepsTheRecordOfThePreviousLookupAndNamesTheOwner) {
  // The order of the rows is the test, since a number below 1 reads nothing and is judged by the
  // record the last real lookup left. Ships 3 and 4 fail on hull 12's record, while ship 6 starts
  // on that of hull 5.
  const std::vector<std::pair<std::int16_t, bool>> hullAndStarts = {
      {0, true},    // no lookup has read a record yet: zeros
      {12, false},  // hullFreighterTestB set
      {0, false},   // still hull 12's record
      {-4, false},
      {kFreighterHull, true},
      {0, true},
  };
  for (std::size_t k = 0; k < hullAndStarts.size(); ++k) {
    ShipRecord& ship = game.ship(static_cast<int>(k) + 1);
    makeCandidate(ship);
    ship.hullNumber = hullAndStarts[k].first;
  }
  game.writeAll();

  cloakFreighters(context());

  for (std::size_t k = 0; k < hullAndStarts.size(); ++k) {
    SCOPED_TRACE(k + 1);
    EXPECT_EQ(shipOnDisk(static_cast<int>(k) + 1).orderCode, hullAndStarts[k].second ? 10 : 0);
  }
  // The 3 is the owner of the ships, not a ship or hull number.
  std::string note = " Hull spec problem player #  3";
  // One note for each of the four numbers below 1, added to the same text whether or not the ship
  // starts.
  EXPECT_EQ(context().journal.statusText, " all ok!" + note + note + note + note);
  EXPECT_EQ(callsOn(Operation::open, "HULLSPEC.DAT"), 1) << "opened at its first use only";
  // Ships 1, 5 and 6 start, at two actions each.
  EXPECT_EQ(context().journal.actionCount, 6);
}

TEST_F(FreighterCloakingTest, FailureWhileMarkingEndsTheRunAndUndoesTheTurn) {
  makeCandidate(game.ship(4));
  game.ship(4).shipId = 44;
  game.writeAll();
  // Taken after the game is written and before the run, so it is the state the undo has to bring
  // back.
  auto before = snapshotOf(gameDirectory);
  system.failOn(Operation::write, "CLOAKC.HST", EIO);

  std::string shown = runTurn();

  // The EIO set above is shown to the player as number 57.
  EXPECT_NE(shown.find(" Error nr.  57 "), std::string::npos) << shown;
  // The message had gone out and SCD.HST had been created before the mark:
  // both are undone with the rest.
  EXPECT_EQ(system.count(Operation::write, "MESS.TMP"), 1);
  EXPECT_EQ(snapshotOf(gameDirectory), before);
}

// Takes its fixture from FreighterCloakingTest, whose constructor sets the switch to 1; the test
// body then replaces that with its parameter.
class CloakSwitchTest : public FreighterCloakingTest, public ::testing::WithParamInterface<std::int16_t> {};

TEST_P(CloakSwitchTest, RuleDoesNotRunAndOpensNoShipFile) {
  game.config.birdmenCloakFreighters = GetParam();
  // This ship would start if the rule ran, so untouched files show that the switch alone stopped
  // it.
  makeCandidate(game.ship(1));
  game.writeAll();
  Bytes shipFile = bytesOf("SHIP.HST");

  runTurn();

  EXPECT_FALSE(exists("SCD.HST"));
  EXPECT_FALSE(exists("CLOAKC.HST"));
  EXPECT_EQ(bytesOf("SHIP.HST"), shipFile);
  for (const char* name : {"SHIP.HST", "SCD.HST", "CLOAKC.HST", "HULLSPEC.DAT"}) {
    EXPECT_EQ(callsOn(Operation::open, name), 0) << name;
  }
  EXPECT_TRUE(outbox().empty());
  EXPECT_EQ(lastLogLine(), logLine(0));
}

// Only exactly 1 turns the rule on. 257 has 1 as its low byte and shows that the whole value is
// compared; 2 and -1 show that being nonzero is not enough.
INSTANTIATE_TEST_SUITE_P(SwitchValues, CloakSwitchTest, ::testing::Values<std::int16_t>(0, 2, 257, -1));

}  // namespace
}  // namespace zorvik::testing
