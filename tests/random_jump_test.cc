// Random jump: moving ships of the configured hull with at least 40 fuel are
// thrown to a random position, and their owners are told.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ships/random_jump.h"
#include "support/program_runner.h"
#include "support/ships_game_test.h"

namespace zorvik::testing {
namespace {

constexpr std::int16_t kJumpHull = 7;
// The highest possible draw, which must land on the last coordinate, 3050.
const double kJustBelowOne = std::nextafter(1.0, 0.0);
const std::string kJumpText = "<<< Random jump >>>\r\r";

// A ship of the jump hull under way, course differing in x only.
void makeJumper(ShipRecord& ship) {
  ship.owner = 2;
  ship.hullNumber = kJumpHull;
  ship.speed = 1;
  // Exactly the least fuel that allows a jump, so a jump leaves 0.
  ship.fuel = 40;
  ship.positionX = 1000;
  ship.positionY = 1200;
  ship.courseX = 1500;
  ship.courseY = 1200;
}

// The record expected after a jump to (x, y): 40 fuel less, speed 0 and the course set to 0, 0,
// not to the new position. It works on a copy, so game.ship() keeps the state before the turn.
ShipRecord jumped(ShipRecord ship, std::int16_t x, std::int16_t y) {
  ship.fuel = static_cast<std::int16_t>(ship.fuel - 40);
  ship.positionX = x;
  ship.positionY = y;
  ship.courseX = 0;
  ship.courseY = 0;
  ship.speed = 0;
  return ship;
}

// SHIPXY.HST bytes with x and y of ship shipIndex replaced.
Bytes withPosition(Bytes file, int shipIndex, std::int16_t x, std::int16_t y) {
  // Ships count from 1 and take 8 bytes each, so ship 9 starts at byte 64. x and y fill the first
  // four bytes and the other four stay as they were.
  auto at = static_cast<std::size_t>(8 * (shipIndex - 1));
  auto raw = bytesOf(std::array<Int16LE, 2>{x, y});
  std::copy(raw.begin(), raw.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
  return file;
}

std::string jumpMessage(int shipId) {
  std::string digits = std::to_string(shipId);
  // Pads the id to three digits behind a fixed 0: ship 77 gives "(-s0077)" and then the text. The
  // subtraction is unsigned, so the id may have three digits at most.
  return "(-s0" + std::string(3 - digits.size(), '0') + digits + ")" + kJumpText;
}

class RandomJumpTest : public ShipsGameTest {
 protected:
  // Set in the constructor, before any test body, so each game.writeAll() writes the switch to
  // disk unless a test changes it first.
  RandomJumpTest() { game.config.randomJumpHull = kJumpHull; }
};

TEST_F(RandomJumpTest, JumperMovesToTheDrawnPositionStopsAndIsTold) {
  makeJumper(game.ship(9));
  // Differs from the ship's place in the file, so the message check shows that the id comes from
  // the record and not from the index.
  game.ship(9).shipId = 77;
  game.writeAll();
  Bytes shipFile = bytesOf("SHIP.HST");
  Bytes positions = bytesOf("SHIPXY.HST");
  clock.seconds = 12345.25;
  // A coordinate is 950 plus a number from 1 to 2100. The lowest draw gives 950 + 1 = 951 for x,
  // the highest 950 + 2100 = 3050 for y.
  random.draws = {0.0, kJustBelowOne};

  runTurn();

  ShipRecord after = jumped(game.ship(9), 951, 3050);
  EXPECT_EQ(rawBytes(shipOnDisk(9)), rawBytes(after));
  // Compares the whole file, which also shows that no other ship was changed.
  EXPECT_EQ(bytesOf("SHIP.HST"), withShip(shipFile, 9, after));
  EXPECT_EQ(bytesOf("SHIPXY.HST"), withPosition(positions, 9, 951, 3050));
  auto messages = outbox();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].recipient, 2);
  EXPECT_EQ(messages[0].text, jumpMessage(77));
  EXPECT_EQ(random.reseeds, (std::vector<double>{12345.25, 12345.25})) << "one reseed from the clock per draw";
  // The log still counts 0 actions: a jump is not one of them.
  EXPECT_EQ(lastLogLine(), logLine(0));
}

TEST_F(RandomJumpTest, FirstDrawIsXSecondIsYAndTheJournalStaysAsItWas) {
  makeJumper(game.ship(3));
  game.ship(3).courseX = game.ship(3).positionX;
  game.ship(3).courseY = 1201;  // differs in y only
  game.writeAll();
  // 0.5 gives 950 + 1051 = 2001 and 0.25 gives 950 + 526 = 1476. Two different values would reveal
  // swapped axes.
  random.draws = {0.5, 0.25};
  RunContext& run = context();
  // The rule is called directly and no configuration is loaded first, so the switch must be set in
  // the run context by hand.
  run.config.randomJumpHull = kJumpHull;
  // Values that a fresh journal would not have, so a reset shows up as well as an increment.
  run.journal.actionCount = 5;
  run.journal.statusText = " all ok! *NOTE* ";

  randomJump(run);

  EXPECT_EQ(rawBytes(shipOnDisk(3)), rawBytes(jumped(game.ship(3), 2001, 1476)));
  EXPECT_EQ(run.journal.actionCount, 5);
  EXPECT_EQ(run.journal.statusText, " all ok! *NOTE* ");
  EXPECT_EQ(console.text(), "");
}

struct JumpCase {
  const char* what;
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  void (*change)(ShipRecord&);
  bool jumps;
};

// Each case starts from makeJumper's ship, which jumps as it is, and changes what is under test.
// Speed 257 and hull 263 have the low bytes 1 and 7, so a comparison of the low byte alone would
// let them through. The odd owners do jump; whether they are told is checked in the test below.
const std::vector<JumpCase> kJumpCases = {
    {"fuel 40, course differs in x", [](ShipRecord&) {}, true},
    {"fuel 39", [](ShipRecord& s) { s.fuel = 39; }, false},
    {"fuel large", [](ShipRecord& s) { s.fuel = 32767; }, true},
    {"fuel negative", [](ShipRecord& s) { s.fuel = -100; }, false},
    {"speed 0", [](ShipRecord& s) { s.speed = 0; }, false},
    {"speed 2", [](ShipRecord& s) { s.speed = 2; }, false},
    {"speed -1", [](ShipRecord& s) { s.speed = -1; }, false},
    {"speed 257", [](ShipRecord& s) { s.speed = 257; }, false},
    {"course equals position",
     [](ShipRecord& s) {
       s.courseX = s.positionX;
       s.courseY = s.positionY;
     },
     false},
    {"course differs in y only",
     [](ShipRecord& s) {
       s.courseX = s.positionX;
       s.courseY = 1199;
     },
     true},
    {"course differs in both",
     [](ShipRecord& s) {
       s.courseX = 0;
       s.courseY = 0;
     },
     true},
    {"hull 6", [](ShipRecord& s) { s.hullNumber = 6; }, false},
    {"hull 8", [](ShipRecord& s) { s.hullNumber = 8; }, false},
    {"hull 263", [](ShipRecord& s) { s.hullNumber = 263; }, false},
    {"hull 0", [](ShipRecord& s) { s.hullNumber = 0; }, false},
    {"other hull, plenty of fuel",
     [](ShipRecord& s) {
       s.hullNumber = 70;
       s.fuel = 500;
     },
     false},
    {"owner 11", [](ShipRecord& s) { s.owner = 11; }, true},
    {"owner 0", [](ShipRecord& s) { s.owner = 0; }, true},
    {"owner 12", [](ShipRecord& s) { s.owner = 12; }, true},
    {"owner -3", [](ShipRecord& s) { s.owner = -3; }, true},
};

TEST_F(RandomJumpTest, JumpsOnlyMovingShipsOfTheHullWithEnoughFuel) {
  for (std::size_t k = 0; k < kJumpCases.size(); ++k) {
    // Case 0 uses ship 2, case 1 ship 4 and so on. The checks further down must use the same
    // formula.
    int index = 2 * static_cast<int>(k) + 2;  // every other ship, so neighbours show stray writes
    makeJumper(game.ship(index));
    kJumpCases[k].change(game.ship(index));
  }
  game.writeAll();
  Bytes expectedShips = bytesOf("SHIP.HST");
  Bytes expectedPositions = bytesOf("SHIPXY.HST");

  runTurn();  // no draws lined up: every new coordinate is 951

  std::vector<std::string> expectedMessages;
  long jumpers = 0;
  for (std::size_t k = 0; k < kJumpCases.size(); ++k) {
    const JumpCase& c = kJumpCases[k];
    SCOPED_TRACE(c.what);
    int index = 2 * static_cast<int>(k) + 2;
    ShipRecord& before = game.ship(index);
    ShipRecord expected = c.jumps ? jumped(before, 951, 951) : before;
    EXPECT_EQ(rawBytes(shipOnDisk(index)), rawBytes(expected));
    if (!c.jumps) continue;
    ++jumpers;
    // The expected files grow by one jumper at a time and are compared once at the end, so a stray
    // write to a ship between the cases fails too.
    expectedShips = withShip(expectedShips, index, expected);
    expectedPositions = withPosition(expectedPositions, index, 951, 951);
    // Owners outside 1 to 11 get no message although their ships jump. These ships keep the id
    // from the builder, which is taken to equal their index.
    if (before.owner >= 1 && before.owner <= 11) expectedMessages.push_back(jumpMessage(index));
  }
  EXPECT_EQ(bytesOf("SHIP.HST"), expectedShips);
  EXPECT_EQ(bytesOf("SHIPXY.HST"), expectedPositions);
  // One write per jumper: ships that stay are not written back, and the file is not rewritten as a
  // whole.
  EXPECT_EQ(callsOn(Operation::write, "SHIP.HST"), jumpers);
  // One reseed each for x and y. A ship that fails a condition must not use up a draw.
  EXPECT_EQ(random.reseeds.size(), static_cast<std::size_t>(2 * jumpers));
  std::vector<std::string> messages;
  for (const auto& message : outbox()) messages.push_back(message.text);
  EXPECT_EQ(messages, expectedMessages);
  EXPECT_EQ(lastLogLine(), logLine(0));
}

// Three ships that each miss a single condition, namely fuel, hull and speed.
TEST_F(RandomJumpTest, WithoutJumpNothingIsWrittenNorDrawnAndNoPositionFileOpened) {
  makeJumper(game.ship(1));
  game.ship(1).fuel = 39;
  makeJumper(game.ship(2));
  game.ship(2).hullNumber = 8;
  makeJumper(game.ship(500));
  game.ship(500).speed = 0;
  game.writeAll();
  // With the file gone, any attempt to open it would show in the call counts or leave a new file
  // behind.
  std::filesystem::remove(pathOf("SHIPXY.HST"));
  Bytes shipFile = bytesOf("SHIP.HST");

  runTurn();

  EXPECT_EQ(bytesOf("SHIP.HST"), shipFile);
  EXPECT_EQ(callsOn(Operation::open, "SHIP.HST"), 1);
  EXPECT_EQ(callsOn(Operation::write, "SHIP.HST"), 0);
  EXPECT_EQ(callsOn(Operation::open, "SHIPXY.HST"), 0);
  EXPECT_FALSE(exists("SHIPXY.HST"));
  EXPECT_TRUE(random.reseeds.empty());
  EXPECT_TRUE(outbox().empty());
}

// A jump sets the speed to 0, and that alone keeps the ship from jumping again, although the hull
// still fits.
TEST_F(RandomJumpTest, JumpedShipStaysPutInTheNextRun) {
  makeJumper(game.ship(4));
  game.writeAll();
  runTurn();
  ASSERT_EQ(shipOnDisk(4).speed, 0);
  Bytes shipFile = bytesOf("SHIP.HST");
  Bytes positions = bytesOf("SHIPXY.HST");
  // The call counts run on across both turns, so the second turn is measured against the count
  // reached here.
  long positionOpens = callsOn(Operation::open, "SHIPXY.HST");

  runTurn();

  EXPECT_EQ(bytesOf("SHIP.HST"), shipFile);
  EXPECT_EQ(bytesOf("SHIPXY.HST"), positions);
  EXPECT_EQ(callsOn(Operation::open, "SHIPXY.HST"), positionOpens);
  EXPECT_EQ(outbox().size(), 1u);
}

class JumpSwitchTest : public RandomJumpTest, public ::testing::WithParamInterface<std::int16_t> {};

TEST_P(JumpSwitchTest, HullZeroOrBelowOpensNoShipFile) {
  // Replaces the hull set by the base fixture. It has to happen before writeAll(), which puts the
  // configuration on disk.
  game.config.randomJumpHull = GetParam();
  makeJumper(game.ship(1));
  game.ship(1).hullNumber = GetParam();  // would jump if the rule ran
  game.writeAll();
  Bytes shipFile = bytesOf("SHIP.HST");

  runTurn();

  EXPECT_EQ(callsOn(Operation::open, "SHIP.HST"), 0);
  EXPECT_EQ(callsOn(Operation::open, "SHIPXY.HST"), 0);
  EXPECT_EQ(bytesOf("SHIP.HST"), shipFile);
  EXPECT_TRUE(outbox().empty());
  EXPECT_EQ(lastLogLine(), logLine(0));
}

INSTANTIATE_TEST_SUITE_P(SwitchValues, JumpSwitchTest, ::testing::Values<std::int16_t>(0, -5));

// The program itself, on the system clock and its own generator.
TEST_F(RandomJumpTest, ProgramThrowsShipsAcrossTheWholeRangeWithUnrelatedXAndY) {
  constexpr int kJumpers = 400;
  // makeJumper gives all 400 the same position and course, so any spread afterwards comes from the
  // draws.
  for (int i = 1; i <= kJumpers; ++i) makeJumper(game.ship(i));
  game.writeAll();
  Bytes positionsBefore = bytesOf("SHIPXY.HST");

  ASSERT_EQ(runProgram({gameDirectory}, root).status, 0);

  Bytes positions = bytesOf("SHIPXY.HST");
  ASSERT_EQ(positions.size(), positionsBefore.size());
  std::set<int> xs;
  int sameXAndY = 0;
  for (int i = 1; i <= kJumpers; ++i) {
    ShipRecord ship = shipOnDisk(i);
    SCOPED_TRACE(i);
    EXPECT_GE(ship.positionX, 951);
    EXPECT_LE(ship.positionX, 3050);
    EXPECT_GE(ship.positionY, 951);
    EXPECT_LE(ship.positionY, 3050);
    // The position file must repeat the coordinates of the ship record: x at the start of the 8
    // bytes, y two bytes later.
    auto at = static_cast<std::size_t>(8 * (i - 1));
    EXPECT_EQ(gamekit::int16At(positions, at), ship.positionX);
    EXPECT_EQ(gamekit::int16At(positions, at + 2), ship.positionY);
    for (std::size_t k = at + 4; k < at + 8; ++k) EXPECT_EQ(positions[k], positionsBefore[k]);
    xs.insert(ship.positionX);
    if (ship.positionX == ship.positionY) ++sameXAndY;
  }
  // From byte 3200 on lie the ships that did not jump; their positions must be untouched.
  for (std::size_t k = 8 * kJumpers; k < positions.size(); ++k) ASSERT_EQ(positions[k], positionsBefore[k]);
  // 400 uniform draws from 2100 values: about 365 distinct, x = y for about 0.2 ships.
  EXPECT_GT(xs.size(), 300u);
  EXPECT_LT(sameXAndY, 5) << "x and y of one ship are drawn within one clock tick";
  // All jumpers belong to owner 2, who can be told, so there is one message for each ship.
  EXPECT_EQ(outbox().size(), static_cast<std::size_t>(kJumpers));
}

}  // namespace
}  // namespace zorvik::testing
