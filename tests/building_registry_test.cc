// ZORVIK.DAT and ZORVIK2.DAT: loading with its notes, the repair of a factory
// file of the wrong size, and saving with its clamps and notes.
#include <filesystem>

#include "state/building_registry.h"
#include "support/foundation_helpers.h"
#include "support/game_test.h"

namespace zorvik::testing {
namespace {

// What a run shows when the factory file is kept; the other text is for a run that starts the
// factory table afresh.
const std::string kGoodRun = "\n Executing Zorvik!  Parity check: ok.\n\n";
const std::string kUpdatingRun = "\n Executing Zorvik!  Parity check: ok.\nUPDATING\n";
// Each note has a blank at both ends, so two in a row are parted by two blanks.
const std::string kBadValue = " *BAD VALUE IN ZORVIK.DAT* ";
const std::string kBadFactoryValue = " *BAD VALUE IN ZORVIK2.DAT* ";

// The status text of the newest log entry.
std::string loggedStatus(const std::string& line) {
  // The separator is 11 characters long. Without one the result is a text that no status equals,
  // so a missing log entry fails the comparison.
  std::size_t bar = line.find(" actions | ");
  return bar == std::string::npos ? "<no entry>" : line.substr(bar + 11);
}

class BuildingRegistryTest : public GameTest {
 protected:
  // Gives each record an owner from 1 to 11, for instance 6 for record 500, so that the reset of
  // unowned planets leaves its table entries alone.
  void own(std::initializer_list<int> records) {
    for (int i : records) game.planet(i).owner = static_cast<std::int16_t>(1 + i % 11);
  }

  // The whole expected file from its nonzero entries: 500 records of six 16-bit counts, 6000
  // bytes. Keys start at 1, and key (record - 1) * 6 + kind is the entry of a building, so 19 is
  // kind 1 of record 4.
  Bytes buildingBytes(const std::map<int, std::int16_t>& entries) const {
    std::vector<std::int16_t> values(3000, 0);
    for (const auto& [k, v] : entries) values[static_cast<std::size_t>(k - 1)] = v;
    return int16Bytes(values);
  }
  // The same for the 500 flags, 1000 bytes, keyed by planetId from 1.
  Bytes factoryBytes(const std::map<int, std::int16_t>& flags) const {
    std::vector<std::int16_t> values(500, 0);
    for (const auto& [p, v] : flags) values[static_cast<std::size_t>(p - 1)] = v;
    return int16Bytes(values);
  }
};

// The bounds lie between 99 and 100 and below 0. Entries 1, 6, 7, 19 and 3000 are too high and
// give five notes; the negative ones become 0 without a note. Saving puts 20 for a building count
// of 100 or more and 5 for such a flag, while 99 is kept although it is larger than either.
TEST_F(BuildingRegistryTest, OutOfRangeValuesAreNotedOnLoadAndClampedOnSave) {
  own({1, 2, 3, 500});
  game.buildings.entry(1) = 100;
  game.buildings.entry(2) = 99;
  game.buildings.entry(3) = -1;
  game.buildings.entry(6) = 150;
  game.buildings.entry(7) = 150;
  game.buildings.entry(19) = 300;  // record 4 is unowned: noted, then reset
  game.buildings.entry(3000) = 120;
  game.factories.setFlag(1, 120);
  game.factories.setFlag(2, -3);
  game.factories.setFlag(3, 99);
  game.factories.setFlag(4, 50);
  game.writeAll();

  EXPECT_EQ(runTurn(), kGoodRun);

  EXPECT_EQ(loggedStatus(lastLogLine()), " all ok!" + kBadValue + kBadValue + kBadValue + kBadValue + kBadValue +
                                             kBadFactoryValue);
  EXPECT_EQ(bytesOf("ZORVIK.DAT"), buildingBytes({{1, 20}, {2, 99}, {6, 20}, {7, 20}, {3000, 20}}));
  EXPECT_EQ(bytesOf("ZORVIK2.DAT"), factoryBytes({{1, 5}, {3, 99}}));
}

// Calls load and save directly, so the tables can be seen between them: a negative value is 0 at
// once, but 100 and 120 stay until the save.
TEST_F(BuildingRegistryTest, PhasesSeeTheStoredValueUntilTheSave) {
  gamekit::writeBytes(pathOf("ZORVIK.DAT"), buildingBytes({{1, 100}, {2, -7}, {3, 99}}));
  gamekit::writeBytes(pathOf("ZORVIK2.DAT"), factoryBytes({{1, 120}, {2, -1}}));
  RunContext& run = context();

  loadBuildingTables(run);
  EXPECT_EQ(run.buildings.entry(1), 100);
  EXPECT_EQ(run.buildings.entry(2), 0);
  EXPECT_EQ(run.buildings.entry(3), 99);
  EXPECT_EQ(run.factories.flag(1), 120);
  EXPECT_EQ(run.factories.flag(2), 0);
  EXPECT_EQ(run.journal.statusText, " all ok!" + kBadValue + kBadFactoryValue);
  EXPECT_EQ(run.journal.actionCount, 0);

  run.buildings.entry(4) = -1;  // no phase does this; the save still puts 0
  run.factories.entry(3) = -2;
  saveBuildingTables(run);
  // The save clamps the tables in memory too, not just the bytes it writes.
  EXPECT_EQ(run.buildings.entry(1), 20);
  EXPECT_EQ(run.factories.flag(1), 5);
  EXPECT_EQ(bytesOf("ZORVIK.DAT"), buildingBytes({{1, 20}, {3, 99}}));
  EXPECT_EQ(bytesOf("ZORVIK2.DAT"), factoryBytes({{1, 5}}));
  EXPECT_EQ(run.journal.statusText, " all ok!" + kBadValue + kBadFactoryValue);  // clamps are silent
  EXPECT_EQ(console.text(), "");
}

TEST_F(BuildingRegistryTest, DataFileOfTheWrongSizeIsNeitherReadNorWritten) {
  // One byte short, one byte long and empty: anything but 6000 bytes is refused.
  for (std::size_t size : {5999u, 6001u, 0u}) {
    SCOPED_TRACE(size);
    Bytes damaged = patternBytes(size);
    gamekit::writeBytes(pathOf("ZORVIK.DAT"), damaged);
    // A factory file of the right size keeps its own notes out of the status text.
    game.writeFactoryFile();
    // A fresh context for each size, since notes and table entries would otherwise carry over.
    resetContext();
    RunContext& run = context();

    loadBuildingTables(run);
    EXPECT_EQ(run.journal.statusText, " all ok! *BAD DATAFILE!* ");
    for (int k = 1; k <= 3000; ++k) ASSERT_EQ(run.buildings.entry(k), 0) << k;

    // A changed entry, so that a save which wrote the file after all would show in its bytes.
    run.buildings.entry(5) = 3;
    saveBuildingTables(run);
    EXPECT_EQ(run.journal.statusText, " all ok! *BAD DATAFILE!*  Error in saving(1)!");
    EXPECT_EQ(bytesOf("ZORVIK.DAT"), damaged);
  }
}

// Nothing is loaded first, so the save must check the sizes by itself. The failure of the factory
// file does not stop the attempt on the other one, and both keep their bytes.
TEST_F(BuildingRegistryTest, SavingWritesTheFactoryFileFirstAndNotesBothSizes) {
  Bytes data = patternBytes(100);
  Bytes factories = patternBytes(400, 9);
  gamekit::writeBytes(pathOf("ZORVIK.DAT"), data);
  gamekit::writeBytes(pathOf("ZORVIK2.DAT"), factories);

  saveBuildingTables(context());

  EXPECT_EQ(context().journal.statusText, " all ok! Error in saving(2)! Error in saving(1)!");
  EXPECT_EQ(system.touched(Operation::open), (std::vector<std::string>{"ZORVIK2.DAT", "ZORVIK.DAT"}));
  EXPECT_EQ(bytesOf("ZORVIK.DAT"), data);
  EXPECT_EQ(bytesOf("ZORVIK2.DAT"), factories);
}

TEST_F(BuildingRegistryTest, MissingOrShortFactoryFileStartsAfreshAndIsSavedInTheSameRun) {
  PlanetRecord& planet = game.planet(8);
  planet.owner = 5;
  planet.planetId = 30;  // the factory table is keyed by planetId, not record
  // Swaps the two ids, so that no two planets share one.
  game.planet(30).planetId = 8;
  planet.friendlyCode.set("brf");
  planet.supplies = 2000;
  planet.mc = 2000;
  // Planet 9 is owned, so the reset would spare its flag; if it is gone, the repair dropped it.
  own({9});
  game.factories.setFlag(9, 1);  // forgotten by the repair
  game.writeAll();
  Bytes flags = factoryBytes({{9, 1}, {30, 1}, {200, 77}});
  const std::vector<std::pair<const char*, std::optional<Bytes>>> cases = {
      {"missing", std::nullopt},
      {"empty", Bytes{}},
      {"400 bytes", Bytes(flags.begin(), flags.begin() + 400)},
      {"999 bytes", Bytes(999, 1)},
  };
  for (const auto& [label, file] : cases) {
    SCOPED_TRACE(label);
    // Each round changes the planet's code and funds: the order becomes a confirmation and 2000
    // supplies drop to 500. Without a fresh planet file the next round would build nothing.
    game.writePlanetFile();
    if (file) {
      gamekit::writeBytes(pathOf("ZORVIK2.DAT"), *file);
    } else {
      std::filesystem::remove(pathOf("ZORVIK2.DAT"));
    }

    EXPECT_EQ(runTurn(), kUpdatingRun);

    // The one flag left is that of planet 30, built by the order after the table was emptied.
    EXPECT_EQ(bytesOf("ZORVIK2.DAT"), factoryBytes({{30, 1}}));
    EXPECT_EQ(loggedStatus(lastLogLine()), " all ok!");
  }
}

// Too long is treated unlike too short: the first 1000 bytes are used, with the usual note and
// clamp for 150, and the 200 extra bytes go.
TEST_F(BuildingRegistryTest, LongerFactoryFileIsCutToItsThousandBytesAndKeepsItsFlags) {
  own({2, 5});
  game.factories.setFlag(2, 1);
  game.factories.setFlag(5, 150);
  game.writeAll();
  Bytes longer = bytesOf("ZORVIK2.DAT");
  longer.insert(longer.end(), 200, 0x55);
  gamekit::writeBytes(pathOf("ZORVIK2.DAT"), longer);

  EXPECT_EQ(runTurn(), kGoodRun);

  EXPECT_EQ(bytesOf("ZORVIK2.DAT"), factoryBytes({{2, 1}, {5, 5}}));
  EXPECT_EQ(loggedStatus(lastLogLine()), " all ok!" + kBadFactoryValue);
}

TEST_F(BuildingRegistryTest, ValidTablesAreRewrittenByteForByteUnchanged) {
  own({1, 2, 3, 250, 500});
  std::int16_t value = 0;
  for (int i : {1, 2, 3, 250, 500}) {
    for (int b = 1; b <= 6; ++b) {
      game.buildings.entry((i - 1) * 6 + b) = value;
      // Steps of 17 modulo 100 give 30 different values from 0 to 99, so entries that changed
      // places would show, and none is high enough to be clamped.
      value = static_cast<std::int16_t>((value + 17) % 100);
    }
    game.factories.setFlag(i, static_cast<std::int16_t>(i % 100));
  }
  game.writeAll();
  Bytes data = bytesOf("ZORVIK.DAT");
  Bytes factories = bytesOf("ZORVIK2.DAT");

  EXPECT_EQ(runTurn(), kGoodRun);

  EXPECT_EQ(bytesOf("ZORVIK.DAT"), data);
  EXPECT_EQ(bytesOf("ZORVIK2.DAT"), factories);
  EXPECT_EQ(loggedStatus(lastLogLine()), " all ok!");
}

}  // namespace
}  // namespace zorvik::testing
