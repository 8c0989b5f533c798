// Planets without an owner lose their buildings and their robotic factory.
#include <algorithm>
#include <array>
#include <string>

#include "buildings/unowned_planet_reset.h"
#include "support/buildings_game_test.h"

namespace zorvik::testing {
namespace {

using gamekit::GameBuilder;
using Counts = std::array<std::int16_t, kBuildingKindCount>;  // by BuildingKind, from 1

const Counts kSomeOfEach = {1, 1, 2, 1, 1, 3};

// Unowned records 3, 4, 5 are planets 8, 9, 10, and owned records 8, 9, 10 are
// planets 3, 4, 5: clearing a row by planetId or a flag by recordIndex would
// strip an owned planet. Records 11, 12, 13 carry planetIds without a factory
// entry; the flags 11, 12, 13 belong to no record and must stay.
class UnownedPlanetResetTest : public BuildingsGameTest {
 protected:
  UnownedPlanetResetTest() {
    game.config = configWithoutEffects();
    place(3, 0, 8);
    place(4, 12, 9);
    place(5, -1, 10);
    place(6, 32767, 6);
    place(8, 1, 3);
    place(9, 11, 4);
    place(10, 5, 5);
    place(11, 0, 0);
    place(12, 0, 501);
    place(13, -32768, -1);
    place(1, 2, 1);
    place(500, 2, 500);
    place(200, 0, 200);
    for (int p : {11, 12, 13}) game.factories.entry(p) = 1;
    game.writeAll();
  }

  // A planet with buildings of every kind and a factory.
  void place(int recordIndex, int owner, int planetId) {
    PlanetRecord& planet = game.planet(recordIndex);
    planet.owner = static_cast<std::int16_t>(owner);
    planet.planetId = static_cast<std::int16_t>(planetId);
    for (int kind = 1; kind <= kBuildingKindCount; ++kind) {
      game.buildings.count(recordIndex, static_cast<BuildingKind>(kind)) = kSomeOfEach[static_cast<std::size_t>(kind - 1)];
    }
    if (FactoryTable::hasEntry(planetId)) game.factories.entry(planetId) = 1;
  }

  // The tables once the unowned planets have lost everything.
  GameBuilder afterReset() {
    GameBuilder expected = expectedGame();
    for (int recordIndex : {3, 4, 5, 6, 11, 12, 13, 200}) expected.buildings.clearRow(recordIndex);
    for (int planetId : {8, 9, 10, 6, 200}) expected.factories.entry(planetId) = 0;
    return expected;
  }
};

TEST_F(UnownedPlanetResetTest, UnownedPlanetsLoseTheirRowAndTheFlagOfTheirPlanetId) {
  GameBuilder expected = afterReset();

  runTurn();

  expectFilesAsIn(expected);
  EXPECT_TRUE(outbox().empty());
  EXPECT_EQ(loggedActions(), 5);  // the owned planets' buildings acting: records 1, 8, 9, 10, 500
}

TEST_F(UnownedPlanetResetTest, ReadsThePlanetsOnlyAndCountsNothing) {
  GameBuilder expected = afterReset();
  RunContext& run = context();
  run.buildings = game.buildings;
  run.factories = game.factories;
  Bytes planetsBefore = bytesOf("PDATA.HST");

  resetUnownedPlanets(run);

  for (int k = 1; k <= BuildingTable::kEntryCount; ++k) {
    ASSERT_EQ(run.buildings.entry(k), expected.buildings.entry(k)) << "BuildingTable entry " << k;
  }
  for (int p = 1; p <= FactoryTable::kEntryCount; ++p) {
    ASSERT_EQ(run.factories.entry(p), expected.factories.entry(p)) << "FactoryTable entry " << p;
  }
  EXPECT_EQ(differenceBetween(bytesOf("PDATA.HST"), planetsBefore), "");
  auto writes = system.touched(Operation::write);
  EXPECT_EQ(std::count(writes.begin(), writes.end(), "PDATA.HST"), 0);
  EXPECT_EQ(run.journal.actionCount, 0);
  EXPECT_EQ(run.journal.statusText, " all ok!");
  EXPECT_TRUE(outbox().empty());
}

}  // namespace
}  // namespace zorvik::testing
