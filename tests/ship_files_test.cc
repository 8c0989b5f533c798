// SHIP.HST and the small ship files beside it: SHIPXY.HST, SCD.HST and
// CLOAKC.HST.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "hostfiles/cloak_files.h"
#include "hostfiles/ship_file.h"
#include "hostfiles/ship_position.h"
#include "support/game_test.h"
#include "support/hostfiles_bytes.h"

namespace zorvik::testing {
namespace {

using gamekit::int16At;
using hostfiles::patternBytes;
using hostfiles::putInt16;
using hostfiles::putText;

// Where the host keeps each field, counted within a record.
namespace at {
constexpr std::size_t shipId = 0;
constexpr std::size_t owner = 2;
// Three characters fill bytes 4 to 6, so speed follows at 7 and the later fields listed here all
// start at odd offsets.
constexpr std::size_t friendlyCode = 4;
constexpr std::size_t speed = 7;
constexpr std::size_t courseX = 9;
constexpr std::size_t courseY = 11;
constexpr std::size_t positionX = 13;
constexpr std::size_t positionY = 15;
constexpr std::size_t hullNumber = 19;
constexpr std::size_t freighterTestA = 23;
constexpr std::size_t freighterTestB = 25;
constexpr std::size_t freighterTestC = 31;
constexpr std::size_t orderCode = 33;
constexpr std::size_t cloakLevel = 39;
constexpr std::size_t fuel = 65;
}  // namespace at

// Two bytes precede the first record and each record takes 107. Ship numbers count from 1: ship 1
// starts at byte 2, ship 4 at 2 + 107 * 3 = 323. An index below 1 would wrap to a huge offset,
// because the cast is to an unsigned type.
constexpr std::size_t recordStart(int shipIndex) { return 2 + 107 * static_cast<std::size_t>(shipIndex - 1); }

class ShipFilesTest : public GameTest {
 protected:
  // Reads the file anew on each call, so a test can hold the bytes from before a run against those
  // from after it.
  Bytes shipFile() const { return bytesOf("SHIP.HST"); }
  // Counts the recorded calls whose name equals the given one exactly. Comparing bytes cannot
  // reveal a write that puts back the same contents; this count can.
  int callsOn(Operation operation, const std::string& name) const {
    auto names = system.touched(operation);
    return static_cast<int>(std::count(names.begin(), names.end(), name));
  }
};

TEST_F(ShipFilesTest, FieldsAreReadAndWrittenAtTheHostsOffsets) {
  game.writeShipFile();
  Bytes file = shipFile();
  const std::size_t r = recordStart(4);
  // The values differ from field to field, so two swapped offsets show up as a wrong value. The
  // negative ones check that the sign survives.
  const std::vector<std::pair<std::size_t, std::int16_t>> fields{
      {at::shipId, 204},        {at::owner, 3},       {at::speed, 1},           {at::courseX, -10},
      {at::courseY, 20},        {at::positionX, 1500}, {at::positionY, 2500},  {at::hullNumber, 16},
      {at::freighterTestA, 1},  {at::freighterTestB, 2}, {at::freighterTestC, 3}, {at::orderCode, 10},
      {at::cloakLevel, -4},     {at::fuel, 390}};
  for (auto [offset, value] : fields) putInt16(file, r + offset, value);
  putText(file, r + at::friendlyCode, "CLK");
  gamekit::writeBytes(pathOf("SHIP.HST"), file);

  ShipFile ships = ShipFile::open(context().game);
  std::vector<ShipRecord> all = ships.readAll();
  // The vector counts from 0, so ship 4 is element 3, while writeRange below takes the ship number
  // itself.
  ShipRecord& ship = all[3];
  EXPECT_EQ(ship.shipId, 204);
  EXPECT_EQ(ship.owner, 3);
  EXPECT_EQ(ship.friendlyCode.text(), "CLK");
  EXPECT_EQ(ship.speed, 1);
  EXPECT_EQ(ship.courseX, -10);
  EXPECT_EQ(ship.courseY, 20);
  EXPECT_EQ(ship.positionX, 1500);
  EXPECT_EQ(ship.positionY, 2500);
  EXPECT_EQ(ship.hullNumber, 16);
  EXPECT_EQ(ship.freighterTestA, 1);
  EXPECT_EQ(ship.freighterTestB, 2);
  EXPECT_EQ(ship.freighterTestC, 3);
  EXPECT_EQ(ship.orderCode, 10);
  EXPECT_EQ(ship.cloakLevel, -4);
  EXPECT_EQ(ship.fuel, 390);

  // The fields the rules set.
  ship.speed = 0;
  ship.courseX = 0;
  ship.courseY = 0;
  ship.positionX = 951;
  ship.positionY = 3050;
  ship.fuel = 350;
  ship.orderCode = 10;
  ship.cloakLevel = 10;
  // Both ends belong to the range: 4 to 4 writes exactly one ship.
  ships.writeRange(all, 4, 4);
  ships.close();

  // Only the fields set above are patched into the expected bytes. Owner, hull number, friendly
  // code and the rest must come back as they were read.
  for (auto [offset, value] : std::vector<std::pair<std::size_t, std::int16_t>>{
           {at::speed, 0}, {at::courseX, 0}, {at::courseY, 0}, {at::positionX, 951},
           {at::positionY, 3050}, {at::fuel, 350}, {at::orderCode, 10}, {at::cloakLevel, 10}}) {
    putInt16(file, r + offset, value);
  }
  // Comparing the whole file also catches a stray write into a neighbouring record or into bytes
  // that no offset above names.
  EXPECT_EQ(shipFile(), file);
}

TEST_F(ShipFilesTest, PassThatWritesNothingLeavesTheFileByteForByte) {
  game.writeShipFile();
  Bytes before = shipFile();

  std::vector<int> visited;
  forEachShip(context().game, [&](int shipIndex, ShipRecord& ship) {
    visited.push_back(shipIndex);
    EXPECT_EQ(ship.shipId, shipIndex);
    // The callback changes its record in memory and then returns skip, so neither change may reach
    // the file.
    ship.speed = 9;
    ship.host41[0] = 0;
    return ShipWriteBack::skip;
  });

  ASSERT_EQ(visited.size(), 500u);
  EXPECT_TRUE(std::is_sorted(visited.begin(), visited.end()));
  EXPECT_EQ(shipFile(), before);
  // Equal bytes alone would also result from rewriting each record unchanged, so the write calls
  // are counted too.
  EXPECT_EQ(callsOn(Operation::write, "SHIP.HST"), 0);
}

TEST_F(ShipFilesTest, WritingPassChangesOnlyTheFieldsOfTheShipsItWrites) {
  game.writeShipFile();
  Bytes expected = shipFile();

  forEachShip(context().game, [&](int shipIndex, ShipRecord& ship) {
    ship.speed = 5;  // changed on every ship, written on three
    // The first, a middle and the last ship are written, which covers both ends of the file.
    if (shipIndex != 1 && shipIndex != 250 && shipIndex != 500) return ShipWriteBack::skip;
    ship.positionX = static_cast<std::int16_t>(1000 + shipIndex);
    ship.fuel = -1;
    return ShipWriteBack::write;
  });

  for (int i : {1, 250, 500}) {
    putInt16(expected, recordStart(i) + at::speed, 5);
    putInt16(expected, recordStart(i) + at::positionX, static_cast<std::int16_t>(1000 + i));
    putInt16(expected, recordStart(i) + at::fuel, -1);
  }
  EXPECT_EQ(shipFile(), expected);
  // One write for each ship written; the skipped ships cost none.
  EXPECT_EQ(callsOn(Operation::write, "SHIP.HST"), 3);
}

TEST_F(ShipFilesTest, MissingShipFileIsCreatedEmptyAndReadsAsZeros) {
  int zeroRecords = 0;
  forEachShip(context().game, [&](int, ShipRecord& ship) {
    // The qualified name picks the bytesOf that takes a record, not the one that takes a file
    // name. Comparing raw bytes covers every field at once.
    if (zorvik::bytesOf(ship) == zorvik::bytesOf(ShipRecord{})) ++zeroRecords;
    return ShipWriteBack::skip;
  });

  EXPECT_EQ(zeroRecords, 500);
  EXPECT_TRUE(exists("SHIP.HST"));
  // Reading past the end yields zeros but must not lengthen the file.
  EXPECT_TRUE(shipFile().empty());
}

TEST_F(ShipFilesTest, MissingCloakFlagFileIsCreatedAndGetsAllFlags) {
  CloakFlags flags = readCloakFlags(context().game);
  EXPECT_TRUE(exists("SCD.HST"));
  EXPECT_TRUE(bytesOf("SCD.HST").empty());
  for (int i : {1, 2, 499, 500}) EXPECT_EQ(flags[i], 0);

  flags[1] = 1;
  flags[500] = 1;
  writeCloakFlags(context().game, flags);

  // 500 flags of two bytes each make 1000 bytes. The flag of ship i lies at 2 * (i - 1), so ship 1
  // is at 0 and ship 500 at 998.
  Bytes expected(1000, 0);
  putInt16(expected, 0, 1);
  putInt16(expected, 998, 1);
  EXPECT_EQ(bytesOf("SCD.HST"), expected);
}

TEST_F(ShipFilesTest, CloakFlagsUseTheFirst1000BytesAndKeepTheRest) {
  Bytes file = patternBytes(1200, 0x21);
  putInt16(file, 0, 1);
  // Ship 7, at 2 * (7 - 1) = 12. A value other than 0 or 1 must be read as it is and written back
  // unchanged.
  putInt16(file, 2 * 6, -7);
  putInt16(file, 998, 1);
  gamekit::writeBytes(pathOf("SCD.HST"), file);

  CloakFlags flags = readCloakFlags(context().game);
  EXPECT_EQ(flags[1], 1);
  EXPECT_EQ(flags[7], -7);
  EXPECT_EQ(flags[500], 1);
  EXPECT_EQ(flags[2], int16At(file, 2));

  flags[1] = 0;
  flags[250] = 1;
  writeCloakFlags(context().game, flags);

  putInt16(file, 0, 0);
  putInt16(file, 498, 1);
  // The 200 bytes behind the flags must survive, although the flags are written back as a whole.
  EXPECT_EQ(bytesOf("SCD.HST"), file);
}

TEST_F(ShipFilesTest, ShortCloakFlagFileReadsZerosWhereItEnds) {
  // Seven bytes hold three whole flags (1, 0, 1) and the low byte of the fourth, since the low
  // byte comes first.
  gamekit::writeBytes(pathOf("SCD.HST"), Bytes{1, 0, 0, 0, 1, 0, 0x01});

  CloakFlags flags = readCloakFlags(context().game);

  EXPECT_EQ(flags[1], 1);
  EXPECT_EQ(flags[3], 1);
  EXPECT_EQ(flags[4], 1) << "the low byte from the file, the high byte zero";
  EXPECT_EQ(flags[5], 0);
  // Writing back fills the short file up to all 500 flags.
  writeCloakFlags(context().game, flags);
  EXPECT_EQ(bytesOf("SCD.HST").size(), 1000u);
}

TEST_F(ShipFilesTest, CloakMarkWritesOneAtItsShipAndNothingElse) {
  // The filler is neither 0 nor 1, so a byte touched beside a mark stands out.
  Bytes file(1000, 0xEE);
  gamekit::writeBytes(pathOf("CLOAKC.HST"), file);

  for (int i : {1, 7, 500}) markCloakedShip(context().game, i);

  for (int i : {1, 7, 500}) putInt16(file, 2 * static_cast<std::size_t>(i - 1), 1);
  EXPECT_EQ(bytesOf("CLOAKC.HST"), file);
  EXPECT_EQ(callsOn(Operation::write, "CLOAKC.HST"), 3);
  // A mark is written blind, without loading the file first.
  EXPECT_EQ(callsOn(Operation::read, "CLOAKC.HST"), 0);
}

// Other programs count the marks by the file's size: a new file is made whole,
// one that is there keeps its size unless a mark lies behind its end.
TEST_F(ShipFilesTest, CloakMarkFileIsCreatedWholeAndAnExistingOneKeepsItsSize) {
  struct Case {
    const char* label;
    std::optional<Bytes> before;
    std::vector<int> ships;
    // The file's size after all marks of the case.
    std::size_t size;
  };
  // A missing file is made 2000 bytes long whichever ship comes first. An existing one grows only
  // to the end of the mark: ship 5 in an empty file gives 2 * 5 = 10 bytes, and ship 499 takes a
  // file of 600 to 998. Ship 7 ends at byte 14, inside the 600, so the size stays.
  const std::vector<Case> cases = {
      {"missing, first ship", std::nullopt, {1}, 2000},
      {"missing, last ship, then others", std::nullopt, {500, 3, 250}, 2000},
      {"empty", Bytes{}, {5}, 10},
      {"short, mark inside", patternBytes(600, 0x31), {7}, 600},
      {"short, mark behind its end", patternBytes(600, 0x31), {499}, 998},
      {"longer than the host's", patternBytes(2500, 0x31), {500}, 2500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Removing a file that is not there is no error, so the first case needs no check.
    std::filesystem::remove(pathOf("CLOAKC.HST"));
    if (c.before) gamekit::writeBytes(pathOf("CLOAKC.HST"), *c.before);
    resetContext();

    for (int i : c.ships) markCloakedShip(context().game, i);

    Bytes expected = c.before.value_or(Bytes{});
    // Bytes between the old end and the mark must be zero. No case has a size below that of its
    // old file, so this never cuts anything off.
    expected.resize(c.size, 0);
    for (int i : c.ships) putInt16(expected, 2 * static_cast<std::size_t>(i - 1), 1);
    EXPECT_EQ(bytesOf("CLOAKC.HST"), expected);
  }
}

TEST_F(ShipFilesTest, ShipPositionChangesOnlyTheCoordinatesOfItsShip) {
  game.writeShipPositions();
  Bytes expected = bytesOf("SHIPXY.HST");
  ASSERT_EQ(expected.size(), 4000u);

  writeShipPosition(context().game, 3, 1234, -2);
  writeShipPosition(context().game, 500, 951, 3050);

  // Each ship has 8 bytes here, x first and then y: ship 3 starts at 8 * 2 = 16 and ship 500 at 8
  // * 499 = 3992. The other four bytes of each record must stay as they were.
  putInt16(expected, 16, 1234);
  putInt16(expected, 18, -2);
  putInt16(expected, 3992, 951);
  putInt16(expected, 3994, 3050);
  EXPECT_EQ(bytesOf("SHIPXY.HST"), expected);
}

TEST_F(ShipFilesTest, ShipPositionGrowsAFileTooShortForIt) {
  writeShipPosition(context().game, 7, 1000, 2000);
  // Ships 1 to 6 become 48 zero bytes, and the coordinates of ship 7 follow. The file ends right
  // after y, at 52, not at the end of the 8-byte record.
  Bytes expected(48, 0);
  putInt16(expected, 48, 1000);
  putInt16(expected, 50, 2000);
  EXPECT_EQ(bytesOf("SHIPXY.HST"), expected);
  EXPECT_EQ(bytesOf("SHIPXY.HST").size(), 8u * (7 - 1) + 4);

  Bytes shortFile = patternBytes(20, 0x61);
  gamekit::writeBytes(pathOf("SHIPXY.HST"), shortFile);
  writeShipPosition(context().game, 10, -1, 7);
  expected = shortFile;
  // Ship 10 starts at 8 * 9 = 72. The 20 old bytes stay and the gap from 20 to 71 is filled with
  // zeros.
  expected.resize(72, 0);
  putInt16(expected, 72, -1);
  putInt16(expected, 74, 7);
  EXPECT_EQ(bytesOf("SHIPXY.HST"), expected);
}

// Sets up ship 7 so that a turn makes it jump. The setup changes only the game in memory, so each
// test can still adjust it before writeAll puts it on disk.
class ShipTurnTest : public ShipFilesTest {
 protected:
  void SetUp() override {
    // The same number as the ship's hull below. Together with speed 1 this leads to the jump; at
    // speed 2 the ship stays out of it.
    game.config.randomJumpHull = 5;
    ShipRecord& ship = game.ship(7);
    ship.owner = 2;
    ship.hullNumber = 5;
    ship.speed = 1;
    ship.fuel = 50;
    ship.positionX = 1200;
    ship.positionY = 1300;
    ship.courseX = 1210;
    ship.courseY = 1300;
    random.draws = {0.5, 0.25};
  }
};

TEST_F(ShipTurnTest, JumpChangesOnlyTheJumpedShipsFieldsAndPosition) {
  game.writeAll();
  Bytes shipsBefore = shipFile();
  Bytes positionsBefore = bytesOf("SHIPXY.HST");

  runTurn();

  Bytes ships = shipFile();
  const std::size_t r = recordStart(7);
  // The new position is taken from the result and checked only for its range, 951 to 3050. The
  // same x and y then go into the expected bytes of both files, so SHIP.HST and SHIPXY.HST must
  // agree.
  std::int16_t x = int16At(ships, r + at::positionX);
  std::int16_t y = int16At(ships, r + at::positionY);
  EXPECT_GE(x, 951);
  EXPECT_LE(x, 3050);
  EXPECT_GE(y, 951);
  EXPECT_LE(y, 3050);
  Bytes expectedShips = shipsBefore;
  // The jump stops the ship, clears its course and takes 40 fuel: 50 before, 10 after.
  for (auto [offset, value] : std::vector<std::pair<std::size_t, std::int16_t>>{
           {at::speed, 0}, {at::courseX, 0}, {at::courseY, 0}, {at::positionX, x}, {at::positionY, y},
           {at::fuel, 10}}) {
    putInt16(expectedShips, r + offset, value);
  }
  EXPECT_EQ(ships, expectedShips);

  Bytes expectedPositions = positionsBefore;
  putInt16(expectedPositions, 48, x);
  putInt16(expectedPositions, 50, y);
  EXPECT_EQ(bytesOf("SHIPXY.HST"), expectedPositions);
}

TEST_F(ShipTurnTest, TurnWithoutAJumpLeavesTheShipFilesAlone) {
  // Must come before writeAll, as the turn plays from the files.
  game.ship(7).speed = 2;
  game.writeAll();
  Bytes shipsBefore = shipFile();
  Bytes positionsBefore = bytesOf("SHIPXY.HST");

  runTurn();

  EXPECT_EQ(shipFile(), shipsBefore);
  EXPECT_EQ(bytesOf("SHIPXY.HST"), positionsBefore);
  // Without a jump the position file is not even opened.
  EXPECT_EQ(callsOn(Operation::open, "SHIPXY.HST"), 0);
  EXPECT_EQ(callsOn(Operation::write, "SHIP.HST"), 0);
}

TEST_F(ShipTurnTest, JumpIntoAMissingPositionFileCreatesItUpToTheShip) {
  game.writeAll();
  // Removed only after writeAll, which would otherwise put it back.
  std::filesystem::remove(pathOf("SHIPXY.HST"));

  runTurn();

  Bytes positions = bytesOf("SHIPXY.HST");
  // An assertion that ends the test, because the lines below read up to byte 51 and would run past
  // a shorter file.
  ASSERT_EQ(positions.size(), 8u * (7 - 1) + 4);
  EXPECT_EQ(std::count(positions.begin(), positions.begin() + 48, 0), 48);
  // Element 6 is ship 7; both files must give it the same position.
  auto ship = gamekit::readShips(pathOf("SHIP.HST"))[6];
  EXPECT_EQ(int16At(positions, 48), ship.positionX);
  EXPECT_EQ(int16At(positions, 50), ship.positionY);
}

}  // namespace
}  // namespace zorvik::testing
