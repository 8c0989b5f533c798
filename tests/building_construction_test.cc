// Building orders by friendly code: what may be built, what it costs, what the
// owner is told, and what the tables remember.
#include <cerrno>
#include <functional>
#include <string>

#include "support/buildings_game_test.h"

namespace zorvik::testing {
namespace {

using gamekit::GameBuilder;

// The ordering planet lies at record 7 but is planet 23, so a rule that takes
// one key for the other shows. Record 23 is planet 7 of another player, so the
// row of record 23 and the factory flag of planet 7 survive the reset and can
// hold buildings that are not those of the ordering planet.
constexpr int kRecord = 7;
constexpr int kPlanetId = 23;
constexpr int kOwner = 5;
constexpr int kOtherRecord = 23;
constexpr int kOtherPlanetId = 7;

constexpr int kFactory = 0;  // in place of a BuildingKind: the robotic factory

struct Order {
  const char* code;
  const char* confirmation;
  int kind;  // BuildingKind, or kFactory
  Int16LE AddonConfig::*costSupplies;
  Int16LE AddonConfig::*costMc;
  const char* ending;
};

const Order kOrders[] = {
    {"bst", "cst", 1, &AddonConfig::stadiumCostSupplies, &AddonConfig::stadiumCostMc, " constructed a stadium."},
    {"btp", "ctp", 2, &AddonConfig::themeParkCostSupplies, &AddonConfig::themeParkCostMc,
     " constructed a theme park."},
    {"bmr", "cmr", 3, &AddonConfig::miningResearchCostSupplies, &AddonConfig::miningResearchCostMc,
     " constructed a mining research."},
    {"bns", "cns", 4, &AddonConfig::schoolCostSupplies, &AddonConfig::schoolCostMc, " constructed a school."},
    {"brf", "crf", kFactory, &AddonConfig::roboticFactoryCostSupplies, &AddonConfig::roboticFactoryCostMc,
     " constructed a robotic factory."},
    {"bnu", "cnu", 5, &AddonConfig::universityCostSupplies, &AddonConfig::universityCostMc,
     " constructed an university."},
    {"bfp", "cfp", 6, &AddonConfig::familyPlanningCostSupplies, &AddonConfig::familyPlanningCostMc,
     " constructed a\rfamily planning center."},
};

std::int16_t& entryOf(GameBuilder& game, int recordIndex, int kind) {
  return game.buildings.count(recordIndex, static_cast<BuildingKind>(kind));
}

// The message to the owner of planet 23 about a construction.
std::string constructionText(const std::string& ending) {
  return "(-ps023)<<< Planetary Status >>>\r\rPlanet # 23" + ending + "\r\r";
}

// Owned planets that the effects phase counts an action for.
int planetsWithBuildings(GameBuilder& game) {
  int planets = 0;
  for (int i = 1; i <= kPlanetCount; ++i) {
    PlanetRecord& planet = game.planet(i);
    if (!planet.isOwned()) continue;
    bool any = FactoryTable::hasEntry(planet.planetId) && game.factories.entry(planet.planetId) > 0;
    for (int kind = 1; kind <= kBuildingKindCount; ++kind) any = any || entryOf(game, i, kind) > 0;
    if (any) ++planets;
  }
  return planets;
}

class ConstructionTest : public BuildingsGameTest {
 protected:
  ConstructionTest() {
    game.config = configWithoutEffects();
    PlanetRecord& planet = ordering();
    planet.owner = kOwner;
    planet.planetId = kPlanetId;
    planet.natives = 1000;
    planet.supplies = 10000;
    planet.mc = 10000;
    PlanetRecord& other = game.planet(kOtherRecord);
    other.owner = 6;
    other.planetId = kOtherPlanetId;
  }

  PlanetRecord& ordering() { return game.planet(kRecord); }

  // One turn; then the files, the outbox and the log against expected, where
  // the order was carried out when message is not empty.
  void runAndCheck(GameBuilder& expected, const std::string& message) {
    runTurn();
    expectFilesAsIn(expected);
    auto messages = outbox();
    ASSERT_EQ(messages.size(), message.empty() ? 0u : 1u);
    if (!message.empty()) {
      EXPECT_EQ(messages[0].recipient, kOwner);
      EXPECT_EQ(messages[0].text, message);
    }
    EXPECT_EQ(loggedActions(), (message.empty() ? 0 : 1) + planetsWithBuildings(expected));
  }
};

// Every order, paid exactly, or one short in supplies or in mc.
enum class Funds { exact, suppliesShort, mcShort };

class ConstructionPaymentTest : public ConstructionTest,
                                public ::testing::WithParamInterface<std::tuple<Order, Funds>> {};

TEST_P(ConstructionPaymentTest, BuildsOnlyWhatThePlanetCanPayFor) {
  const auto& [order, funds] = GetParam();
  std::int32_t supplies = (game.config.*order.costSupplies).get();
  std::int32_t mc = (game.config.*order.costMc).get();
  PlanetRecord& planet = ordering();
  planet.friendlyCode.set(order.code);
  planet.supplies = funds == Funds::suppliesShort ? supplies - 1 : supplies;
  planet.mc = funds == Funds::mcShort ? mc - 1 : mc;
  game.writeAll();

  GameBuilder expected = expectedGame();
  std::string message;
  if (funds == Funds::exact) {
    PlanetRecord& after = expected.planet(kRecord);
    after.friendlyCode.set(order.confirmation);
    after.supplies = 0;
    after.mc = 0;
    if (order.kind == kFactory) {
      expected.factories.entry(kPlanetId) = 1;
    } else {
      entryOf(expected, kRecord, order.kind) = 1;
    }
    message = constructionText(order.ending);
  }
  runAndCheck(expected, message);
}

std::string paymentName(const ::testing::TestParamInfo<std::tuple<Order, Funds>>& info) {
  const char* funds[] = {"exact", "suppliesShort", "mcShort"};
  return std::string(std::get<0>(info.param).code) + "_" + funds[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(EveryOrder, ConstructionPaymentTest,
                         ::testing::Combine(::testing::ValuesIn(kOrders),
                                            ::testing::Values(Funds::exact, Funds::suppliesShort, Funds::mcShort)),
                         paymentName);

// Orders on a planet that holds plenty of supplies and mc: the setup makes the
// case, change is what the turn should do (nothing at all when it is empty).
struct OrderCase {
  const char* name;
  const char* code;
  std::function<void(GameBuilder&)> setup;
  std::function<void(GameBuilder&)> change;
  std::string message;  // the whole message, when the order is carried out
};

class ConstructionCaseTest : public ConstructionTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(ConstructionCaseTest, CarriesOutTheOrderOnlyWhereThePlanetMayTakeIt) {
  const OrderCase& c = GetParam();
  ordering().friendlyCode.set(c.code);
  c.setup(game);
  game.writeAll();

  GameBuilder expected = expectedGame();
  if (c.change) c.change(expected);
  runAndCheck(expected, c.message);
}

void nothing(GameBuilder&) {}

PlanetRecord& at(GameBuilder& game) { return game.planet(kRecord); }

// The change of a carried-out order at the usual prices of the typical config.
std::function<void(GameBuilder&)> built(const char* confirmation, std::int32_t supplies, std::int32_t mc,
                                        std::function<void(GameBuilder&)> tables) {
  return [=](GameBuilder& game) {
    at(game).friendlyCode.set(confirmation);
    at(game).supplies = supplies;
    at(game).mc = mc;
    tables(game);
  };
}

const OrderCase kOrderCases[] = {
    // Preconditions that fail.
    {"SchoolWithoutNatives", "bns", [](GameBuilder& g) { at(g).natives = 0; }, nullptr, ""},
    {"SchoolWithNegativeNatives", "bns", [](GameBuilder& g) { at(g).natives = -1; }, nullptr, ""},
    {"UniversityWithoutNatives", "bnu", [](GameBuilder& g) { at(g).natives = 0; }, nullptr, ""},
    {"MiningResearchMaximumZero", "bmr", [](GameBuilder& g) { g.config.maximumMiningResearch = 0; }, nullptr, ""},
    {"MiningResearchMaximumNegative", "bmr", [](GameBuilder& g) { g.config.maximumMiningResearch = -1; }, nullptr,
     ""},
    {"MiningResearchAtMaximum", "bmr", [](GameBuilder& g) { entryOf(g, kRecord, 3) = 5; }, nullptr, ""},
    {"FamilyPlanningMaximumZero", "bfp", [](GameBuilder& g) { g.config.maximumFamilyPlannings = 0; }, nullptr, ""},
    {"FamilyPlanningMaximumNegative", "bfp", [](GameBuilder& g) { g.config.maximumFamilyPlannings = -3; }, nullptr,
     ""},
    {"FamilyPlanningAtMaximum", "bfp", [](GameBuilder& g) { entryOf(g, kRecord, 6) = 1; }, nullptr, ""},
    {"StadiumAlreadyThere", "bst", [](GameBuilder& g) { entryOf(g, kRecord, 1) = 1; }, nullptr, ""},
    {"StadiumEntryTwo", "bst", [](GameBuilder& g) { entryOf(g, kRecord, 1) = 2; }, nullptr, ""},
    {"ThemeParkAlreadyThere", "btp", [](GameBuilder& g) { entryOf(g, kRecord, 2) = 1; }, nullptr, ""},
    {"SchoolAlreadyThere", "bns", [](GameBuilder& g) { entryOf(g, kRecord, 4) = 1; }, nullptr, ""},
    {"UniversityAlreadyThere", "bnu", [](GameBuilder& g) { entryOf(g, kRecord, 5) = 1; }, nullptr, ""},
    {"FactoryAlreadyThere", "brf", [](GameBuilder& g) { g.factories.entry(kPlanetId) = 1; }, nullptr, ""},
    {"FactoryOnPlanetIdZero", "brf", [](GameBuilder& g) { at(g).planetId = 0; }, nullptr, ""},
    {"FactoryOnPlanetIdNegative", "brf", [](GameBuilder& g) { at(g).planetId = -2; }, nullptr, ""},
    {"FactoryOnPlanetId501", "brf", [](GameBuilder& g) { at(g).planetId = 501; }, nullptr, ""},
    // Unowned planets are never examined.
    {"OwnerZero", "bst", [](GameBuilder& g) { at(g).owner = 0; }, nullptr, ""},
    {"OwnerTwelve", "bst", [](GameBuilder& g) { at(g).owner = 12; }, nullptr, ""},
    {"OwnerNegative", "bfp", [](GameBuilder& g) { at(g).owner = -1; }, nullptr, ""},
    // Codes that are no orders.
    {"OrderInCapitals", "BST", nothing, nullptr, ""},
    {"OrderInMixedCase", "bSt", nothing, nullptr, ""},
    {"Confirmation", "cst", nothing, nullptr, ""},

    // Preconditions that hold.
    {"MiningResearchOneBelowMaximum", "bmr", [](GameBuilder& g) { entryOf(g, kRecord, 3) = 4; },
     built("cmr", 9700, 9600, [](GameBuilder& g) { entryOf(g, kRecord, 3) = 5; }),
     constructionText(" constructed a mining research.")},
    {"FamilyPlanningCountedUp", "bfp",
     [](GameBuilder& g) {
       g.config.maximumFamilyPlannings = 3;
       entryOf(g, kRecord, 6) = 2;
     },
     built("cfp", 9300, 9200, [](GameBuilder& g) { entryOf(g, kRecord, 6) = 3; }),
     constructionText(" constructed a\rfamily planning center.")},
    {"UniversityWithoutSchool", "bnu", nothing,
     built("cnu", 9500, 9400, [](GameBuilder& g) { entryOf(g, kRecord, 5) = 1; }),
     constructionText(" constructed an university.")},
    // The stadium entry of record 23 (planet 7) is not the ordering planet's.
    {"StadiumOnTheRowOfTheRecord", "bst", [](GameBuilder& g) { entryOf(g, kOtherRecord, 1) = 1; },
     built("cst", 9900, 9800, [](GameBuilder& g) { entryOf(g, kRecord, 1) = 1; }),
     constructionText(" constructed a stadium.")},
    // Planet 7's factory is not the ordering planet's either.
    {"FactoryOnTheFlagOfThePlanetId", "brf", [](GameBuilder& g) { g.factories.entry(kOtherPlanetId) = 1; },
     built("crf", 8500, 8500, [](GameBuilder& g) { g.factories.entry(kPlanetId) = 1; }),
     constructionText(" constructed a robotic factory.")},
    {"StadiumOnANegativePlanetId", "bst", [](GameBuilder& g) { at(g).planetId = -5; },
     built("cst", 9900, 9800, [](GameBuilder& g) { entryOf(g, kRecord, 1) = 1; }),
     "(-ps0-5)<<< Planetary Status >>>\r\rPlanet #-5 constructed a stadium.\r\r"},
    // Costs are sign-extended and planet funds are 32-bit.
    {"NegativeCostsAdd", "bst",
     [](GameBuilder& g) {
       g.config.stadiumCostSupplies = -5;
       g.config.stadiumCostMc = -7;
       at(g).supplies = 0;
       at(g).mc = 0;
     },
     built("cst", 5, 7, [](GameBuilder& g) { entryOf(g, kRecord, 1) = 1; }),
     constructionText(" constructed a stadium.")},
    {"CostOfMinusOneIsNot65535", "bst",
     [](GameBuilder& g) {
       g.config.stadiumCostSupplies = -1;
       g.config.stadiumCostMc = -1;
       at(g).supplies = 65535;
       at(g).mc = 0;
     },
     built("cst", 65536, 1, [](GameBuilder& g) { entryOf(g, kRecord, 1) = 1; }),
     constructionText(" constructed a stadium.")},
    {"FundsBeyondSixteenBits", "bst",
     [](GameBuilder& g) {
       at(g).supplies = 100000;
       at(g).mc = 70100;
     },
     built("cst", 99900, 69900, [](GameBuilder& g) { entryOf(g, kRecord, 1) = 1; }),
     constructionText(" constructed a stadium.")},
    {"NegativeFundsDoNotPayAFreeBuilding", "bst",
     [](GameBuilder& g) {
       g.config.stadiumCostSupplies = 0;
       g.config.stadiumCostMc = 0;
       at(g).supplies = -1;
     },
     nullptr, ""},
};

std::string caseName(const ::testing::TestParamInfo<OrderCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Orders, ConstructionCaseTest, ::testing::ValuesIn(kOrderCases), caseName);

TEST_F(ConstructionTest, TwoOrdersAreCarriedOutInRecordOrder) {
  ordering().friendlyCode.set("bst");
  PlanetRecord& earlier = game.planet(3);  // a higher planetId, an earlier record
  earlier.owner = 2;
  earlier.planetId = 40;
  earlier.friendlyCode.set("bfp");
  earlier.supplies = 700;
  earlier.mc = 900;
  game.writeAll();

  GameBuilder expected = expectedGame();
  expected.planet(3).friendlyCode.set("cfp");
  expected.planet(3).supplies = 0;
  expected.planet(3).mc = 100;
  entryOf(expected, 3, 6) = 1;
  at(expected).friendlyCode.set("cst");
  at(expected).supplies = 9900;
  at(expected).mc = 9800;
  entryOf(expected, kRecord, 1) = 1;
  runTurn();

  expectFilesAsIn(expected);
  auto messages = outbox();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].recipient, 2);
  EXPECT_EQ(messages[0].text, "(-ps040)<<< Planetary Status >>>\r\rPlanet # 40 constructed a\rfamily planning center.\r\r");
  EXPECT_EQ(messages[1].recipient, kOwner);
  EXPECT_EQ(messages[1].text, constructionText(" constructed a stadium."));
  EXPECT_EQ(loggedActions(), 4);  // two constructions, two planets acted on
}

TEST_F(ConstructionTest, ASecondRunDoesNotBuildAgain) {
  ordering().friendlyCode.set("bst");
  game.writeAll();
  GameBuilder expected = expectedGame();
  at(expected).friendlyCode.set("cst");
  at(expected).supplies = 9900;
  at(expected).mc = 9800;
  entryOf(expected, kRecord, 1) = 1;

  runTurn();
  runTurn();

  expectFilesAsIn(expected);
  auto messages = outbox();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, constructionText(" constructed a stadium."));
  EXPECT_EQ(loggedActions(), 1);  // only the stadium acting
}

// A construction whose message cannot be written ends the run before its
// record is written back and before the tables are saved: nothing is paid
// and nothing is recorded.
TEST_F(ConstructionTest, FailingMessageEndsTheRunWithNothingPaid) {
  ordering().friendlyCode.set("bst");
  game.writeAll();
  GameBuilder unchanged = expectedGame();
  system.failOn(Operation::write, "MESS.TMP", ENOSPC);

  std::string shown = runTurn();

  EXPECT_NE(shown.find(" Error nr.  61 "), std::string::npos) << shown;
  expectFilesAsIn(unchanged);
  EXPECT_FALSE(exists("ZORVIK.LOG"));
}

}  // namespace
}  // namespace zorvik::testing
