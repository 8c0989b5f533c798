// zrvtool guide never tells the players what the turn does not do: every
// order it lists is placed on a planet of a generated game and a real turn
// is run; the cost taken, the effect applied and the messages sent are the
// guide's. The fcode lines are held to the form the players' clients read.
#include <algorithm>
#include <cstring>
#include <regex>
#include <set>

#include "commands/setup/starter_config.h"
#include "state/friendly_codes.h"
#include "support/tool_test.h"

namespace zorvik::testing {
namespace {

using Json = nlohmann::ordered_json;

constexpr int kOwner = 2;
constexpr std::int32_t kStock = 20000;
constexpr std::int16_t kHappiness = 50;
constexpr std::int16_t kMiningRate = 10;
constexpr std::int32_t kPopulation = 1000;

struct GuideCase {
  const char* name;
  AddonConfig config;
};

void PrintTo(const GuideCase& each, std::ostream* out) { *out << each.name; }

AddonConfig starter() { return tools::starterConfig(); }

AddonConfig everythingOff() { return AddonConfig{}; }

// Negative costs and effects, a theme park past the happiness cap, a
// university that can never lift above the school, rules off by odd values.
AddonConfig oddButLegal() {
  AddonConfig config = tools::starterConfig();
  config.stadiumCostSupplies = -100;
  config.stadiumCostMc = 0;
  config.stadiumEffect = -7;
  config.themeParkEffect = 120;
  config.miningResearchEffect = -3;
  config.maximumMiningResearch = 2;
  config.schoolEffect = 7;
  config.universityEffect = 4;
  config.familyPlanningEffect = -200;
  config.maximumFamilyPlannings = 3;
  config.roboticFactoryProduces = -50;
  config.birdmenCloakFreighters = 2;
  config.randomJumpHull = -3;
  return config;
}

AddonConfig bothShipRules() {
  AddonConfig config = tools::starterConfig();
  config.birdmenCloakFreighters = 1;
  config.randomJumpHull = 9;
  return config;
}

class PlayersGuideTest : public ToolTest, public ::testing::WithParamInterface<GuideCase> {
 protected:
  Json guide() {
    ToolRun run = zrvtool({"guide", "--json", dir()});
    EXPECT_EQ(run.status, 0) << run.err;
    return run.json();
  }

  // One order on each of records 1 … 7, a planet that can pay for anything.
  void placeOrders(const Json& buildings) {
    int record = 1;
    for (const Json& building : buildings) {
      PlanetRecord& planet = game.planet(record++);
      planet.owner = kOwner;
      planet.friendlyCode.set(building["orderCode"].get<std::string>());
      planet.supplies = kStock;
      planet.mc = kStock;
      planet.colonists = kPopulation;
      planet.natives = kPopulation;
      planet.colonistHappiness = kHappiness;
      planet.nativeHappiness = kHappiness;
      for (Int16LE& rate : planet.miningRates) rate = kMiningRate;
      // Where the university can act: at the school's level.
      planet.nativeLevel = building["key"] == "nativeUniversity" ? std::max<std::int16_t>(game.config.schoolEffect, 0)
                                                                   : std::int16_t{0};
    }
  }

  static void expectEffect(const Json& building, const PlanetRecord& was, const PlanetRecord& is) {
    std::string key = building["key"];
    bool works = building["state"] == "works";
    int effect = works ? building["effect"].get<int>() : 0;
    if (key == "stadium" || key == "themePark") {
      EXPECT_EQ(is.colonistHappiness, std::min(kHappiness + effect, 100)) << key;
      EXPECT_EQ(is.nativeHappiness, std::min(kHappiness + effect, 100)) << key;
    } else {
      EXPECT_EQ(is.colonistHappiness, was.colonistHappiness) << key;
    }
    for (int rate = 0; rate < 4; ++rate) {
      int expected = key == "miningResearchCenter" ? std::min(kMiningRate + effect, 100) : kMiningRate;
      EXPECT_EQ(is.miningRates[rate], expected) << key;
    }
    if (key == "nativeSchool" || key == "nativeUniversity") {
      EXPECT_EQ(is.nativeLevel, works ? effect : was.nativeLevel.get()) << key;
    } else {
      EXPECT_EQ(is.nativeLevel, was.nativeLevel) << key;
    }
    int growth = key == "familyPlanningCenter" ? effect : 0;
    EXPECT_EQ(is.colonists, kPopulation + growth) << key;
    EXPECT_EQ(is.natives, kPopulation + growth) << key;
  }
};

TEST_P(PlayersGuideTest, EveryOrderCostsAndDoesWhatTheGuideSays) {
  game.config = GetParam().config;
  game.writeAll();
  Json facts = guide();
  const Json& buildings = facts["buildings"];
  ASSERT_EQ(buildings.size(), 7u);
  placeOrders(buildings);
  game.writePlanetFile();
  std::vector<PlanetRecord> before = gamekit::readPlanets(pathOf("PDATA.HST"));
  runTurn();
  std::vector<PlanetRecord> after = gamekit::readPlanets(pathOf("PDATA.HST"));

  for (std::size_t i = 0; i < buildings.size(); ++i) {
    const Json& building = buildings[i];
    const PlanetRecord& was = before[i];
    const PlanetRecord& is = after[i];
    SCOPED_TRACE(building["orderCode"].get<std::string>());
    if (building["state"] == "cannotBeBuilt") {
      EXPECT_TRUE(is.friendlyCode.is(building["orderCode"].get<std::string>()));
      EXPECT_EQ(is.supplies, kStock);
      EXPECT_EQ(is.mc, kStock);
      continue;
    }
    // Built, also where it does nothing: the order still takes its cost.
    EXPECT_TRUE(is.friendlyCode.is(building["confirmationCode"].get<std::string>()));
    int produced = building["key"] == "roboticFactory" && building["state"] == "works" ? building["effect"].get<int>() : 0;
    EXPECT_EQ(is.supplies, kStock - building["costSupplies"].get<int>() + produced);
    EXPECT_EQ(is.mc, kStock - building["costMc"].get<int>());
    expectEffect(building, was, is);
  }
}

TEST_P(PlayersGuideTest, ReportsAndShipRulesAreTheTurns) {
  game.config = GetParam().config;
  // The guide's status report: planet 17 with a stadium, two mining
  // research centers and a robotic factory.
  game.planet(17).owner = 5;
  game.planet(17).friendlyCode.set("sts");
  game.buildings.count(17, BuildingKind::stadium) = 1;
  game.buildings.count(17, BuildingKind::miningResearchCenter) = 2;
  game.factories.setFlag(17, 1);
  game.planet(18).owner = 6;
  game.planet(18).friendlyCode.set("con");
  // A freighter of player 3 that asks to cloak, and a ship of hull 9 underway.
  ShipRecord& freighter = game.ship(5);
  freighter.owner = 3;
  freighter.fuel = 10;
  freighter.friendlyCode.set("CLK");
  ShipRecord& jumper = game.ship(6);
  jumper.owner = 4;
  jumper.hullNumber = 9;
  jumper.speed = 1;
  jumper.fuel = 50;
  jumper.positionX = 1000;
  jumper.positionY = 1000;
  jumper.courseX = 1100;
  jumper.courseY = 1000;
  HullRecord& hull = game.hull(9);
  std::memcpy(hull.host0.data(), "Stardust Jumper               ", 30);
  game.writeAll();
  Json facts = guide();
  runTurn();

  auto body = [](const Json& lines) {
    std::string text;
    for (const Json& line : lines) text += line.get<std::string>() + "\r";
    return text;
  };
  std::string statusReport;
  std::string configReport;
  std::vector<std::string> shipMessages;
  for (const gamekit::OutboxMessage& message : outbox()) {
    if (message.recipient == 5 && message.kindTag() == "ps") statusReport += message.body();
    if (message.recipient == 6 && message.kindTag() == "g0") configReport += message.body();
    if (message.kindTag() == "s0") shipMessages.push_back(message.body());
  }
  for (const Json& report : facts["reports"]) {
    if (report["code"] == "sts") {
      EXPECT_EQ(statusReport, body(report["example"]));
    }
    if (report["code"] == "con") {
      EXPECT_EQ(configReport, body(report["example"]));
    }
  }

  std::vector<ShipRecord> ships = gamekit::readShips(pathOf("SHIP.HST"));
  const Json& cloaking = facts["shipRules"]["freighterCloaking"];
  const Json& jump = facts["shipRules"]["randomJump"];
  std::vector<std::string> expectedMessages;
  if (cloaking["on"].get<bool>()) {
    EXPECT_EQ(ships[4].orderCode, cloaking["cloakOrder"].get<int>());
    expectedMessages.push_back(body(cloaking["message"]));
  } else {
    EXPECT_EQ(ships[4].orderCode, 0);
  }
  if (jump["on"].get<bool>()) {
    EXPECT_EQ(jump["hull"], 9);
    EXPECT_EQ(jump["hullName"], "Stardust Jumper");
    EXPECT_EQ(ships[5].fuel, 50 - jump["fuel"].get<int>());
    EXPECT_EQ(ships[5].speed, 0);
    for (std::int16_t coordinate : {ships[5].positionX.get(), ships[5].positionY.get()}) {
      EXPECT_GE(coordinate, jump["lowestCoordinate"].get<int>());
      EXPECT_LE(coordinate, jump["highestCoordinate"].get<int>());
    }
    expectedMessages.push_back(body(jump["message"]));
  } else {
    EXPECT_EQ(ships[5].positionX, 1000);
    EXPECT_EQ(ships[5].fuel, 50);
  }
  EXPECT_EQ(shipMessages, expectedMessages);
}

TEST_P(PlayersGuideTest, FcodeLinesAreWhatClientsReadAndOnlyWhatIsOn) {
  game.config = GetParam().config;
  game.writeAll();
  Json facts = guide();
  ToolRun run = zrvtool({"guide", "--format", "fcodes", dir()});
  ASSERT_EQ(run.status, 0) << run.err;

  std::set<std::string> expected{"sts", "STS", "con", "noc"};
  for (const Json& building : facts["buildings"]) {
    if (building["state"] != "works") continue;
    expected.insert(building["orderCode"].get<std::string>());
    expected.insert(building["confirmationCode"].get<std::string>());
  }
  if (cloakingIsOn(game.config)) expected.insert({"CLK", "clk"});
  std::vector<std::string> actedOn = codesActedOn(game.config);

  const std::regex line("([^,;\r\n]{3}),(p|s)(\\+[0-9]+)?,([ -+\\--~]{1,70})");
  std::set<std::string> listed;
  ASSERT_FALSE(run.out.empty());
  ASSERT_EQ(run.out.substr(run.out.size() - 2), "\r\n");
  for (std::size_t at = 0; at < run.out.size();) {
    std::size_t end = run.out.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    std::string text = run.out.substr(at, end - at);
    at = end + 2;
    EXPECT_EQ(text.find('\n'), std::string::npos);
    if (text.starts_with(";")) continue;
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(text, parts, line)) << text;
    std::string code = parts[1];
    EXPECT_TRUE(listed.insert(code).second) << code << " is listed twice";
    EXPECT_NE(std::find(actedOn.begin(), actedOn.end(), code), actedOn.end()) << code;
    EXPECT_EQ(parts[3].matched, code == "CLK" || code == "clk") << text;
  }
  EXPECT_EQ(listed, expected);
}

TEST_P(PlayersGuideTest, TextLinesFitAMailAndEveryFormatIsWritten) {
  game.config = GetParam().config;
  game.writeAll();
  for (const char* format : {"text", "markdown", "html"}) {
    ToolRun run = zrvtool({"guide", "--format", format, dir()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Zorvik in game " + inRunsCase("game")), std::string::npos) << format;
    if (std::string(format) != "text") continue;
    for (std::size_t at = 0, end; at < run.out.size(); at = end + 1) {
      end = run.out.find('\n', at);
      EXPECT_LE(end - at, 72u) << run.out.substr(at, end - at);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Configurations, PlayersGuideTest,
                         ::testing::Values(GuideCase{"starter", starter()}, GuideCase{"everythingOff", everythingOff()},
                                           GuideCase{"oddButLegal", oddButLegal()},
                                           GuideCase{"bothShipRules", bothShipRules()}),
                         [](const ::testing::TestParamInfo<GuideCase>& each) { return std::string(each.param.name); });

class GuideCommandTest : public ToolTest {};

TEST_F(GuideCommandTest, SaysWhenItWasWrittenForWhichHookAndWritesToAFile) {
  game.config = tools::starterConfig();
  game.writeAll();
  clock.date = {2025, 3, 9};
  ToolRun first = zrvtool({"guide", "--hook", "1", "--json", dir()});
  ASSERT_EQ(first.status, 0) << first.err;
  Json facts = first.json();
  EXPECT_EQ(facts["game"], inRunsCase("game"));
  EXPECT_EQ(facts["written"], "2025-03-09");
  EXPECT_EQ(facts["hook"], 1);
  EXPECT_EQ(facts["timing"].size(), 1u);

  ToolRun both = zrvtool({"guide", "--json", dir()});
  EXPECT_EQ(both.json()["timing"].size(), 2u);
  EXPECT_EQ(zrvtool({"guide", "--hook", "3", dir()}).status, 2);
  EXPECT_EQ(zrvtool({"guide", "--format", "pdf", dir()}).status, 2);

  ToolRun written = zrvtool({"guide", "--format", "fcodes", "--output", root + "codes.txt", dir()});
  ASSERT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(written.out, "");
  Bytes bytes = gamekit::readBytes(root + "codes.txt");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), zrvtool({"guide", "--format", "fcodes", dir()}).out);

  ToolRun refused = zrvtool({"guide", "--output", root + "no-such-folder" + kSeparator + "guide.txt", dir()});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("no-such-folder"), std::string::npos) << refused.err;
}

}  // namespace
}  // namespace zorvik::testing
