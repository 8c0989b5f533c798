// What buildings do to their planet in every turn.
#include <array>
#include <functional>
#include <string>

#include "buildings/building_effects.h"
#include "support/buildings_game_test.h"

namespace zorvik::testing {
namespace {

using gamekit::GameBuilder;

// The planet with the buildings lies at record 6 but is planet 31; record 31
// is planet 6 of another player. Their rows and factory flags survive the
// reset, so a rule that takes one key for the other acts on the wrong planet.
constexpr int kRecord = 6;
constexpr int kPlanetId = 31;
constexpr int kOtherRecord = 31;
constexpr int kOtherPlanetId = 6;

using Counts = std::array<std::int16_t, kBuildingKindCount>;  // by BuildingKind, from 1

// One turn on record 6. The tables, configure and before make the starting state, and after is
// applied to the expected copy. configure and after may be null because the test checks them;
// before is called unchecked, so each case must supply one.
struct EffectCase {
  const char* name;
  Counts counts;        // the row of record 6
  std::int16_t factory;  // the flag of planet 31
  std::function<void(AddonConfig&)> configure;  // changes to the typical config, if any
  std::function<void(PlanetRecord&)> before;
  std::function<void(PlanetRecord&)> after;  // the change the turn makes; none: the record stays
};

class BuildingEffectsTest : public BuildingsGameTest {
 protected:
  BuildingEffectsTest() {
    PlanetRecord& planet = game.planet(kRecord);
    planet.owner = 2;
    planet.planetId = kPlanetId;
    PlanetRecord& other = game.planet(kOtherRecord);
    other.owner = 3;
    other.planetId = kOtherPlanetId;
  }

  // Writes the whole row, zeros included, so nothing of an earlier count stays. Kinds start at 1
  // and the array at 0, hence kind - 1. The row is chosen by record index, not by planetId.
  void setRow(int recordIndex, const Counts& counts) {
    for (int kind = 1; kind <= kBuildingKindCount; ++kind) {
      game.buildings.count(recordIndex, static_cast<BuildingKind>(kind)) = counts[static_cast<std::size_t>(kind - 1)];
    }
  }
};

class EffectCaseTest : public BuildingEffectsTest, public ::testing::WithParamInterface<EffectCase> {};

// The expected game is taken once the config, the record and both tables are set, so after has to
// state nothing but the change of the turn. Files, outbox and log are then checked together:
// effects send no message, whatever they do to the planet.
TEST_P(EffectCaseTest, ActsOnThePlanetOfTheBuildings) {
  const EffectCase& c = GetParam();
  if (c.configure) c.configure(game.config);
  c.before(game.planet(kRecord));
  setRow(kRecord, c.counts);
  // The flag goes in under planet 31 even when before gave the record another planetId, as the
  // case with planetId 600 does; that case keeps the flag at 0.
  game.factories.entry(kPlanetId) = c.factory;
  game.writeAll();
  GameBuilder expected = expectedGame();
  if (c.after) c.after(expected.planet(kRecord));

  runTurn();

  expectFilesAsIn(expected);
  EXPECT_TRUE(outbox().empty());
  // A planet counts as one action however many buildings it holds, and also when they change
  // nothing: a school counter of 2 leaves the record as it was but is still expected in the log.
  bool any = c.factory > 0;
  for (std::int16_t count : c.counts) any = any || count > 0;
  EXPECT_EQ(loggedActions(), any ? 1 : 0);
}

void happy(PlanetRecord& planet, std::int16_t colonists, std::int16_t natives) {
  planet.colonistHappiness = colonists;
  planet.nativeHappiness = natives;
}

// Sets the four rates in index order. Cases give them different values so that each shows its own
// sum: two centers of effect 5 add 10, which takes 95, 100, 0 and 91 to 100, 100, 10 and 100, with
// the cap applied to each rate by itself.
void rates(PlanetRecord& planet, std::int16_t a, std::int16_t b, std::int16_t c, std::int16_t d) {
  planet.miningRates[0] = a;
  planet.miningRates[1] = b;
  planet.miningRates[2] = c;
  planet.miningRates[3] = d;
}

// The typical config: stadium 3, theme park 4, mining research 5, school 3,
// university 5, family planning 1000, robotic factory 100.
const EffectCase kEffectCases[] = {
    {"StadiumRaisesBothHappinesses", {1, 0, 0, 0, 0, 0}, 0, nullptr,
     [](PlanetRecord& p) {
       // 95 + 3 = 98 stays below the cap. The natives are needed for the second value, since
       // native happiness rises only on a planet that has some.
       happy(p, 95, 95);
       p.natives = 500;
     },
     [](PlanetRecord& p) { happy(p, 98, 98); }},
    {"ThemeParkAfterStadiumStopsAt100", {1, 1, 0, 0, 0, 0}, 0, nullptr,
     [](PlanetRecord& p) {
       // 95 + 3 + 4 would be 102, so the cap of 100 shows.
       happy(p, 95, 95);
       p.natives = 500;
     },
     [](PlanetRecord& p) { happy(p, 100, 100); }},
    {"CapComesAfterEachBuilding", {1, 1, 0, 0, 0, 0}, 0,
     [](AddonConfig& c) {
       // Tells a cap after each building from one cap at the end: 95 + 10 is cut to 100 and then
       // falls to 95, while a single cap at the end would leave 95 + 10 - 5 = 100.
       c.stadiumEffect = 10;
       c.themeParkEffect = -5;
     },
     [](PlanetRecord& p) {
       happy(p, 95, 95);
       p.natives = 500;
     },
     [](PlanetRecord& p) { happy(p, 95, 95); }},
    {"NativeHappinessOnlyWhereNativesLive", {1, 0, 0, 0, 0, 0}, 0, nullptr, [](PlanetRecord& p) { happy(p, 50, 50); },
     [](PlanetRecord& p) { happy(p, 53, 50); }},
    {"ThreeStadiumsActOnce", {3, 0, 0, 0, 0, 0}, 0, nullptr, [](PlanetRecord& p) { happy(p, 50, 0); },
     [](PlanetRecord& p) { happy(p, 53, 0); }},
    {"MiningResearchCountTimesEffect", {0, 0, 2, 0, 0, 0}, 0, nullptr, [](PlanetRecord& p) { rates(p, 95, 100, 0, 91); },
     [](PlanetRecord& p) { rates(p, 100, 100, 10, 100); }},
    {"SchoolLiftsTheLevel", {0, 0, 0, 1, 0, 0}, 0, nullptr,
     [](PlanetRecord& p) {
       // The effect is a level to reach, not an amount to add: level 1 becomes 3, not 4.
       p.natives = 100;
       p.nativeLevel = 1;
     },
     [](PlanetRecord& p) { p.nativeLevel = 3; }},
    {"SchoolKeepsAHigherLevel", {0, 0, 0, 1, 0, 0}, 0, nullptr,
     [](PlanetRecord& p) {
       // Level 4 is above the school's 3, so plainly assigning the effect would lower it.
       p.natives = 100;
       p.nativeLevel = 4;
     },
     nullptr},
    {"SchoolCounterTwoDoesNothing", {0, 0, 0, 2, 0, 0}, 0, nullptr,
     [](PlanetRecord& p) {
       // The counter must be exactly 1 for a school to teach; 2 is not taken as two schools or as
       // a mere "present".
       p.natives = 100;
       p.nativeLevel = 1;
     },
     nullptr},
    {"SchoolNeedsNatives", {0, 0, 0, 1, 0, 0}, 0, nullptr, [](PlanetRecord& p) { p.nativeLevel = 1; }, nullptr},
    {"UniversityWithoutSchoolBelowTheSchoolLevel", {0, 0, 0, 0, 1, 0}, 0, nullptr,
     [](PlanetRecord& p) {
       // The university builds on the school's level: at 2, below the 3 a school gives, it does
       // nothing.
       p.natives = 100;
       p.nativeLevel = 2;
     },
     nullptr},
    {"UniversityOnTheSchoolLevel", {0, 0, 0, 0, 1, 0}, 0, nullptr,
     [](PlanetRecord& p) {
       // Level 3 is enough even though the row holds no school, so the condition is on the level
       // and not on the building.
       p.natives = 100;
       p.nativeLevel = 3;
     },
     [](PlanetRecord& p) { p.nativeLevel = 5; }},
    {"SchoolThenUniversityInOneRun", {0, 0, 0, 1, 1, 0}, 0, nullptr,
     [](PlanetRecord& p) {
       // The school must act first: it lifts 1 to 3, which lets the university lift 3 to 5. In the
       // opposite order the turn would end at 3.
       p.natives = 100;
       p.nativeLevel = 1;
     },
     [](PlanetRecord& p) { p.nativeLevel = 5; }},
    {"UniversityCounterTwoDoesNothing", {0, 0, 0, 1, 2, 0}, 0, nullptr,
     [](PlanetRecord& p) {
       // The school still lifts 1 to 3, so the university's level condition is met and its counter
       // of 2 is the one reason the level stops there.
       p.natives = 100;
       p.nativeLevel = 1;
     },
     [](PlanetRecord& p) { p.nativeLevel = 3; }},
    {"UniversityKeepsAHigherLevel", {0, 0, 0, 0, 1, 0}, 0, nullptr,
     [](PlanetRecord& p) {
       p.natives = 100;
       p.nativeLevel = 6;
     },
     nullptr},
    {"FamilyPlanningBelowTheLimit", {0, 0, 0, 0, 0, 1}, 0, nullptr,
     [](PlanetRecord& p) {
       // The two limits are tested differently. Colonists grow if the sum stays below 100000:
       // 98999 + 1000 = 99999. Natives grow if their number before the growth is below it, so
       // 99999 may pass the limit and become 100999.
       p.colonists = 98999;
       p.natives = 99999;
     },
     [](PlanetRecord& p) {
       p.colonists = 99999;
       p.natives = 100999;
     }},
    {"FamilyPlanningColonistsWouldReachTheLimit", {0, 0, 0, 0, 0, 1}, 0, nullptr,
     [](PlanetRecord& p) { p.colonists = 99000; }, nullptr},
    {"FamilyPlanningNativesAtTheLimit", {0, 0, 0, 0, 0, 1}, 0, nullptr,
     [](PlanetRecord& p) {
       // Natives already at 100000 stay, and the colonists grow all the same: each group is judged
       // by itself.
       p.colonists = 1000;
       p.natives = 100000;
     },
     [](PlanetRecord& p) { p.colonists = 2000; }},
    {"FamilyPlanningCountTimesEffect", {0, 0, 0, 0, 0, 2}, 0, nullptr,
     [](PlanetRecord& p) {
       // Two centers add 2 * 1000 to each group.
       p.colonists = 50000;
       p.natives = 50000;
     },
     [](PlanetRecord& p) {
       p.colonists = 52000;
       p.natives = 52000;
     }},
    {"FactoryOnly", {0, 0, 0, 0, 0, 0}, 1, nullptr, [](PlanetRecord& p) { p.supplies = 10; },
     [](PlanetRecord& p) { p.supplies = 110; }},
    {"FactoryFlagTwoProducesOnce", {0, 0, 0, 0, 0, 0}, 2, nullptr, [](PlanetRecord& p) { p.supplies = 10; },
     [](PlanetRecord& p) { p.supplies = 110; }},
    {"NegativeProductionTakesSupplies", {0, 0, 0, 0, 0, 0}, 1, [](AddonConfig& c) { c.roboticFactoryProduces = -50; },
     [](PlanetRecord& p) { p.supplies = 10; }, [](PlanetRecord& p) { p.supplies = -40; }},
    {"EveryBuildingInOneAction", {1, 1, 2, 1, 1, 1}, 1, nullptr,
     [](PlanetRecord& p) {
       // Here all the effects meet in one record: happiness 50 + 3 + 4 = 57, rates plus 2 * 5, the
       // level through the school to 5, both populations plus 1000 and supplies 5 + 100. It is
       // still one action.
       happy(p, 50, 50);
       rates(p, 10, 20, 30, 40);
       p.natives = 1000;
       p.colonists = 1000;
       p.supplies = 5;
     },
     [](PlanetRecord& p) {
       happy(p, 57, 57);
       rates(p, 20, 30, 40, 50);
       p.nativeLevel = 5;
       p.colonists = 2000;
       p.natives = 2000;
       p.supplies = 105;
     }},
    {"NoBuildingNoAction", {0, 0, 0, 0, 0, 0}, 0, nullptr,
     [](PlanetRecord& p) {
       happy(p, 50, 50);
       p.natives = 1000;
     },
     nullptr},
    {"StadiumOnAPlanetIdWithoutFactoryEntry", {1, 0, 0, 0, 0, 0}, 0, nullptr,
     [](PlanetRecord& p) {
       // Planet id 600 has no entry in the factory table, so the flag must not be looked up; the
       // stadium still acts, because its row is found by the record.
       p.planetId = 600;
       happy(p, 50, 0);
     },
     [](PlanetRecord& p) { happy(p, 53, 0); }},
    // 16-bit sums and products wrap around before the caps are applied.
    {"HappinessSumWraps", {1, 0, 0, 0, 0, 0}, 0, [](AddonConfig& c) { c.stadiumEffect = 32700; },
     [](PlanetRecord& p) {
       // 100 + 32700 = 32800 wraps to -32736 in 16 bits. The cap only cuts values above 100, so
       // the negative sum stays.
       happy(p, 100, 100);
       p.natives = 1;
     },
     [](PlanetRecord& p) { happy(p, -32736, -32736); }},
    {"MiningRateSumWraps", {0, 0, 1, 0, 0, 0}, 0, [](AddonConfig& c) { c.miningResearchEffect = 32700; },
     [](PlanetRecord& p) { rates(p, 100, 68, 67, 0); },
     [](PlanetRecord& p) { rates(p, -32736, -32768, 100, 100); }},
    {"MiningProductWraps", {0, 0, 2, 0, 0, 0}, 0, [](AddonConfig& c) { c.miningResearchEffect = 20000; },
     [](PlanetRecord& p) { rates(p, 50, 100, 0, 0); },
     [](PlanetRecord& p) { rates(p, -25486, -25436, -25536, -25536); }},
    {"FamilyPlanningProductWraps", {0, 0, 0, 0, 0, 2}, 0, [](AddonConfig& c) { c.familyPlanningEffect = 20000; },
     [](PlanetRecord& p) {
       // The product wraps, 2 * 20000 = 40000 becoming -25536, but the populations are wider than
       // 16 bits: 50000 - 25536 = 24464.
       p.colonists = 50000;
       p.natives = 50000;
     },
     [](PlanetRecord& p) {
       p.colonists = 24464;
       p.natives = 24464;
     }},
};

// The test framework wants these names unique and made of letters, digits and underscores, which
// binds the name of every new case.
std::string caseName(const ::testing::TestParamInfo<EffectCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Effects, EffectCaseTest, ::testing::ValuesIn(kEffectCases), caseName);

// The stadium and the factory both belong to the planet at record 31, one through its row and the
// other through its planetId 6. If either key were taken for the other, the effect would land on
// record 6, whose happiness is also 50 so that a wrong rise shows.
TEST_F(BuildingEffectsTest, RowFollowsTheRecordAndFactoryThePlanetId) {
  game.planet(kRecord).colonistHappiness = 50;
  game.planet(kOtherRecord).colonistHappiness = 50;
  game.buildings.count(kOtherRecord, BuildingKind::stadium) = 1;
  game.factories.entry(kOtherPlanetId) = 1;
  game.writeAll();
  GameBuilder expected = expectedGame();
  expected.planet(kOtherRecord).colonistHappiness = 53;
  expected.planet(kOtherRecord).supplies = 100;

  runTurn();

  expectFilesAsIn(expected);
  EXPECT_EQ(loggedActions(), 1);
}

// The funds pay for exactly one center, and the four rates then rise by its effect of 5.
// Construction must therefore come before the effects in a turn; the log counts both, hence two
// actions.
TEST_F(BuildingEffectsTest, BuildingOrderedInTheRunActsInTheSameRun) {
  PlanetRecord& planet = game.planet(kRecord);
  planet.friendlyCode.set("bmr");
  planet.supplies = 300;
  planet.mc = 400;
  rates(planet, 1, 2, 3, 4);
  game.writeAll();
  GameBuilder expected = expectedGame();
  PlanetRecord& after = expected.planet(kRecord);
  after.friendlyCode.set("cmr");
  after.supplies = 0;
  after.mc = 0;
  rates(after, 6, 7, 8, 9);
  expected.buildings.count(kRecord, BuildingKind::miningResearchCenter) = 1;

  runTurn();

  expectFilesAsIn(expected);
  EXPECT_EQ(loggedActions(), 2);
}

// The reset clears the tables of unowned planets before the effects in a
// whole turn, so the phase runs alone here on tables that still hold them.
TEST_F(BuildingEffectsTest, UnownedPlanetsAreNeverTouched) {
  // Owners run from 1 to 11, so 0, 12 and -1 lie just outside on both sides. Each planet gets
  // every building and people to act on, leaving its owner as the reason for it to stay unchanged.
  game.planet(kRecord).owner = 0;
  game.planet(kOtherRecord).owner = 12;
  game.planet(40).owner = -1;
  for (int recordIndex : {kRecord, kOtherRecord, 40}) {
    PlanetRecord& planet = game.planet(recordIndex);
    happy(planet, 50, 50);
    planet.natives = 1000;
    planet.colonists = 1000;
    setRow(recordIndex, {1, 1, 1, 1, 1, 1});
    // Keyed by the planetId of the record, which for the first two is not the record index.
    game.factories.entry(planet.planetId) = 1;
  }
  game.writeAll();
  // Taken after writeAll, as the phase works on the planet file itself and the comparison has to
  // start from what is on disk.
  Bytes before = bytesOf("PDATA.HST");
  RunContext& run = context();
  // No table is loaded in this test, so the run gets its config and tables by hand.
  run.config = game.config;
  run.buildings = game.buildings;
  run.factories = game.factories;

  applyBuildingEffects(run);

  EXPECT_EQ(differenceBetween(bytesOf("PDATA.HST"), before), "");
  EXPECT_EQ(run.journal.actionCount, 0);
}

}  // namespace
}  // namespace zorvik::testing
