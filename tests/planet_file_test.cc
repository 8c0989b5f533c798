// PDATA.HST: the record layout, the planet pass, and the refusal of a planet
// file that is missing or too short to hold all 500 records.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "hostfiles/planet_file.h"
#include "support/game_test.h"
#include "support/hostfiles_bytes.h"

namespace zorvik::testing {
namespace {

using hostfiles::putInt16;
using hostfiles::putInt32;
using hostfiles::putText;

// Where the host keeps each field, counted within a record.
namespace at {
constexpr std::size_t owner = 0;
constexpr std::size_t planetId = 2;
// Three characters, in bytes 4 to 6.
constexpr std::size_t friendlyCode = 4;
// Four-byte numbers start at odd offsets here, and supplies and mc follow without a gap: the
// record is packed, with no padding for alignment.
constexpr std::size_t colonists = 29;
constexpr std::size_t supplies = 33;
constexpr std::size_t mc = 37;
// k runs from 0 to 3, which gives 57, 59, 61 and 63.
constexpr std::size_t miningRate(std::size_t k) { return 57 + 2 * k; }
constexpr std::size_t colonistHappiness = 69;
constexpr std::size_t nativeHappiness = 71;
constexpr std::size_t nativeLevel = 73;
constexpr std::size_t natives = 75;
}  // namespace at

// Records count from 1 and follow a leading 2 bytes. Record 1 starts at 2, record 3 at 172, and
// record 500 at 42417, so it ends at 42502.
constexpr std::size_t recordStart(int recordIndex) { return 2 + 85 * static_cast<std::size_t>(recordIndex - 1); }

class PlanetFileTest : public GameTest {
 protected:
  Bytes planetFile() const { return bytesOf("PDATA.HST"); }
  // Counts the write operations that reached the named file, so a test can tell a file that was
  // not written from one that was rewritten with the same bytes.
  int writesTo(const std::string& name) const {
    auto names = system.touched(Operation::write);
    return static_cast<int>(std::count(names.begin(), names.end(), name));
  }
};

TEST_F(PlanetFileTest, FieldsAreReadAndWrittenAtTheHostsOffsets) {
  game.writePlanetFile();
  Bytes file = planetFile();
  // The file is patched at raw offsets, past the record type under test, so a field at a wrong
  // place in that type shows up as a wrong value. 70000 and 123456 need more than 16 bits, and the
  // negative values check the sign.
  const std::size_t r = recordStart(3);
  putInt16(file, r + at::owner, 7);
  putInt16(file, r + at::planetId, 321);
  putText(file, r + at::friendlyCode, "xYz");
  putInt32(file, r + at::colonists, 123456);
  putInt32(file, r + at::supplies, -2);
  putInt32(file, r + at::mc, 70000);
  for (std::size_t k = 0; k < 4; ++k) putInt16(file, r + at::miningRate(k), static_cast<std::int16_t>(11 * (k + 1)));
  putInt16(file, r + at::colonistHappiness, 55);
  putInt16(file, r + at::nativeHappiness, -66);
  putInt16(file, r + at::nativeLevel, 4);
  putInt32(file, r + at::natives, 99999);
  gamekit::writeBytes(pathOf("PDATA.HST"), file);

  PlanetFile planets = PlanetFile::open(context().game);
  // The vector counts from 0, so record 3 is all[2]. The reference makes the changes below land in
  // the vector that is written back.
  std::vector<PlanetRecord> all = planets.readAll();
  PlanetRecord& planet = all[2];
  EXPECT_EQ(planet.owner, 7);
  EXPECT_EQ(planet.planetId, 321);
  EXPECT_EQ(planet.friendlyCode.text(), "xYz");
  EXPECT_EQ(planet.colonists, 123456);
  EXPECT_EQ(planet.supplies, -2);
  EXPECT_EQ(planet.mc, 70000);
  EXPECT_EQ(planet.miningRates[0], 11);
  EXPECT_EQ(planet.miningRates[3], 44);
  EXPECT_EQ(planet.colonistHappiness, 55);
  EXPECT_EQ(planet.nativeHappiness, -66);
  EXPECT_EQ(planet.nativeLevel, 4);
  EXPECT_EQ(planet.natives, 99999);

  planet.owner = 11;
  planet.planetId = -9;
  planet.friendlyCode.set("bst");
  planet.colonists = -1;
  planet.supplies = 2147483647;
  // Written as a subtraction because 2147483648 does not fit an int, so the lowest value cannot be
  // given as one literal.
  planet.mc = -2147483647 - 1;
  planet.miningRates[1] = 100;
  planet.colonistHappiness = 100;
  planet.nativeHappiness = 0;
  planet.nativeLevel = 6;
  planet.natives = -70000;
  // The range is given in record numbers and includes both ends, so this writes record 3 alone.
  planets.writeRange(all, 3, 3);
  planets.close();

  // The same buffer is patched again, so it keeps everything the test did not set, such as the
  // mining rates 11, 33 and 44. The comparison of the whole file then covers the other records and
  // the bytes of record 3 that have no name here.
  putInt16(file, r + at::owner, 11);
  putInt16(file, r + at::planetId, -9);
  putText(file, r + at::friendlyCode, "bst");
  putInt32(file, r + at::colonists, -1);
  putInt32(file, r + at::supplies, 2147483647);
  putInt32(file, r + at::mc, -2147483647 - 1);
  putInt16(file, r + at::miningRate(1), 100);
  putInt16(file, r + at::colonistHappiness, 100);
  putInt16(file, r + at::nativeHappiness, 0);
  putInt16(file, r + at::nativeLevel, 6);
  putInt32(file, r + at::natives, -70000);
  EXPECT_EQ(planetFile(), file);
}

TEST_F(PlanetFileTest, PassWithoutWriteBackLeavesTheFileByteForByte) {
  game.writePlanetFile();
  Bytes before = planetFile();

  std::vector<int> visited;
  // The pass hands out records that may be changed, and with no write-back those changes must be
  // dropped.
  forEachPlanet(context().game, PlanetWriteBack::none, [&](int recordIndex, PlanetRecord& planet) {
    visited.push_back(recordIndex);
    EXPECT_EQ(planet.planetId, recordIndex);
    planet.owner = 1;
    planet.supplies = 5;
    planet.friendlyCode.set("zzz");
    // One field from outside the list of offsets above, since it too must not reach the file.
    planet.host7[0] = 0;
  });

  // Stops the test here if the number is wrong, because the loop below indexes 500 elements.
  ASSERT_EQ(visited.size(), 500u);
  for (int i = 1; i <= 500; ++i) EXPECT_EQ(visited[static_cast<std::size_t>(i - 1)], i);
  EXPECT_EQ(planetFile(), before);
  // Equal bytes alone would also result from writing the old content back.
  EXPECT_EQ(writesTo("PDATA.HST"), 0);
}

TEST_F(PlanetFileTest, WritingPassChangesNothingOutsideTheFieldsItSets) {
  game.writePlanetFile();
  Bytes expected = planetFile();

  forEachPlanet(context().game, PlanetWriteBack::everyRecord, [&](int recordIndex, PlanetRecord& planet) {
    // The first, a middle and the last record are changed; for the others the file must come out
    // of the write-back byte for byte the same.
    if (recordIndex != 1 && recordIndex != 250 && recordIndex != 500) return;
    planet.friendlyCode.set("cst");
    // Values that depend on the record number reveal a record written to another's place: record
    // 250 gets 1250 colonists and supplies of -250.
    planet.colonists = 1000 + recordIndex;
    planet.supplies = -recordIndex;
    planet.mc = 70000;
    for (Int16LE& rate : planet.miningRates) rate = 100;
    planet.colonistHappiness = 93;
    planet.nativeHappiness = 94;
    planet.nativeLevel = 5;
    planet.natives = 12345;
  });

  for (int i : {1, 250, 500}) {
    const std::size_t r = recordStart(i);
    putText(expected, r + at::friendlyCode, "cst");
    putInt32(expected, r + at::colonists, 1000 + i);
    putInt32(expected, r + at::supplies, -i);
    putInt32(expected, r + at::mc, 70000);
    for (std::size_t k = 0; k < 4; ++k) putInt16(expected, r + at::miningRate(k), 100);
    putInt16(expected, r + at::colonistHappiness, 93);
    putInt16(expected, r + at::nativeHappiness, 94);
    putInt16(expected, r + at::nativeLevel, 5);
    putInt32(expected, r + at::natives, 12345);
  }
  EXPECT_EQ(planetFile(), expected);
  EXPECT_EQ(writesTo("PDATA.HST"), 1) << "every record is written back, changed or not, in one write";
}

TEST_F(PlanetFileTest, TurnWithAnOrderChangesOnlyTheFieldsOfThatPlanet) {
  PlanetRecord& planet = placeStadiumOrder();
  // Has to be set before the game is written, because the turn reads the files and not these
  // objects.
  planet.colonistHappiness = 90;
  game.writeAll();
  Bytes expected = planetFile();

  runTurn();

  // The order is on record 12. The expected bytes are the file from before the turn with four
  // fields replaced; happiness goes from 90 to 93.
  const std::size_t r = recordStart(12);
  putText(expected, r + at::friendlyCode, "cst");
  putInt32(expected, r + at::supplies, 900);
  putInt32(expected, r + at::mc, 800);
  putInt16(expected, r + at::colonistHappiness, 93);
  EXPECT_EQ(planetFile(), expected);
}

TEST_F(PlanetFileTest, TurnOfReportsAloneLeavesThePlanetFileAsItWas) {
  game.planet(1).owner = 2;
  game.planet(1).friendlyCode.set("con");
  game.planet(2).owner = 2;
  game.planet(2).friendlyCode.set("STS");
  game.planet(3).owner = 5;
  game.planet(3).friendlyCode.set("sts");
  game.writeAll();
  Bytes before = planetFile();

  runTurn();

  EXPECT_EQ(planetFile(), before);
  // An unchanged planet file would also result from a turn that ignored the codes, so the messages
  // prove that the planets were read.
  EXPECT_EQ(outbox().size(), 2u) << "the configuration report was sent";
}

class DamagedPlanetFileTest : public PlanetFileTest {
 protected:
  // A game whose planets would order reports and whose tables hold
  // buildings, so that a run that read such a file would leave traces.
  void writeGameWithOrders() {
    for (int i = 1; i <= 3; ++i) {
      game.planet(i).owner = 2;
      game.planet(i).friendlyCode.set("con");
    }
    // Buildings on the last and the first planet, so that damage at either end of the table would
    // show in the files compared.
    game.buildings.count(500, BuildingKind::stadium) = 1;
    game.buildings.count(1, BuildingKind::themePark) = 1;
    game.writeAll();
  }

  // Runs a turn; expects the error number and every file but ZORVIK.CFG as
  // it was, in the game directory and the current directory.
  void expectTurnFailsChangingNothing(int number) {
    // Both directories are recorded before the run, names and contents, so a new file counts as a
    // change just like an altered one.
    auto gameBefore = hostfiles::snapshot(gameDirectory);
    auto currentBefore = hostfiles::snapshot(currentDirectory);

    std::string shown = runTurn();

    // The blank after the number belongs to the search, so that 62 does not match a longer number
    // that begins with 62.
    EXPECT_NE(shown.find(" Error nr.  " + std::to_string(number) + " "), std::string::npos) << shown;
    auto gameAfter = hostfiles::snapshot(gameDirectory);
    // Taken out of both sides, because the run may create or change it even when it fails.
    gameBefore.erase("ZORVIK.CFG");
    gameAfter.erase("ZORVIK.CFG");
    EXPECT_EQ(gameAfter, gameBefore);
    EXPECT_EQ(hostfiles::snapshot(currentDirectory), currentBefore);
  }
};

TEST_F(DamagedPlanetFileTest, MissingPlanetFileEndsTheRunWith53AndIsNotCreated) {
  writeGameWithOrders();
  // Removed only after the whole game is written, so the planet file is the one thing that is
  // missing.
  std::filesystem::remove(pathOf("PDATA.HST"));

  expectTurnFailsChangingNothing(53);
  EXPECT_FALSE(exists("PDATA.HST"));
}

TEST_F(DamagedPlanetFileTest, PlanetFileShorterThanItsRecordsEndsTheRunWith62) {
  // 42501 is one byte less than 2 + 85 * 500, so only the last byte of record 500 is missing.
  // Reads past the end yield zeros, so without a check of the size such a file would pass for a
  // whole one.
  for (std::size_t size : {std::size_t{0}, std::size_t{85}, std::size_t{42501}}) {
    SCOPED_TRACE(size);
    // Writes the game again for each size, since the pass before has left a cut planet file.
    writeGameWithOrders();
    Bytes file = planetFile();
    file.resize(size);
    gamekit::writeBytes(pathOf("PDATA.HST"), file);

    expectTurnFailsChangingNothing(62);
    EXPECT_EQ(planetFile(), file);
  }
}

TEST_F(DamagedPlanetFileTest, PlanetFileEndingWithRecord500IsWhole) {
  // Drops the bytes that otherwise follow record 500, so that the file ends at the smallest size
  // that is still accepted.
  game.planetFileTail.clear();
  writeGameWithOrders();
  ASSERT_EQ(planetFile().size(), 42502u);

  std::string shown = runTurn();

  EXPECT_EQ(shown.find("Error"), std::string::npos) << shown;
  EXPECT_EQ(outbox().size(), 2u);
  // The run must not add a tail of its own either.
  EXPECT_EQ(planetFile().size(), 42502u);
}

TEST_F(PlanetFileTest, PlanetIdOutsideTheFactoryTableHasNoFactory) {
  // With 1 in every entry, a planet whose id finds the table at all gains supplies, so a wrong
  // lookup cannot go unnoticed.
  for (int p = 1; p <= FactoryTable::kEntryCount; ++p) game.factories.entry(p) = 1;
  // Pairs of record number and planet id. 0 and 501 lie just outside the table, -1 and 32767 far
  // from a valid id by sign or size, and record 9 with id 9 is the one that must find its factory.
  const std::vector<std::pair<int, std::int16_t>> records{{5, 0}, {6, 501}, {7, -1}, {8, 32767}, {9, 9}};
  for (auto [recordIndex, planetId] : records) {
    PlanetRecord& planet = game.planet(recordIndex);
    planet.owner = 2;
    planet.planetId = planetId;
    planet.supplies = 10;
    planet.colonistHappiness = 50;
    // Buildings go by record number, not by planet id, which is why the stadium works on all five
    // planets.
    game.buildings.count(recordIndex, BuildingKind::stadium) = 1;
  }
  game.writeAll();

  runTurn();

  auto planets = gamekit::readPlanets(pathOf("PDATA.HST"));
  for (auto [recordIndex, planetId] : records) {
    SCOPED_TRACE(planetId);
    const PlanetRecord& planet = planets[static_cast<std::size_t>(recordIndex - 1)];
    EXPECT_EQ(planet.colonistHappiness, 53) << "the stadium still acts";
    // Only the planet with id 9 gains 100 supplies from its factory, 10 + 100 = 110. The others
    // keep their 10.
    EXPECT_EQ(planet.supplies, planetId == 9 ? 110 : 10);
  }
}

}  // namespace
}  // namespace zorvik::testing
