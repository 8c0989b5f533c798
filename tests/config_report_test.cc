// The add-on's configuration, sent on "con" unless the player also set "noc".
#include <algorithm>
#include <string>
#include <vector>

#include "support/buildings_game_test.h"

namespace zorvik::testing {
namespace {

using gamekit::GameBuilder;

// Every field its own value, so that a label showing the wrong field fails.
AddonConfig distinctConfig() {
  AddonConfig config;
  config.stadiumCostSupplies = 0;
  // The lowest value a 16-bit field holds; the report has to print it with its sign and all five
  // digits.
  config.stadiumCostMc = -32768;
  config.stadiumEffect = 3;
  config.themeParkCostSupplies = 104;
  config.themeParkCostMc = 105;
  config.themeParkEffect = 6;
  config.miningResearchCostSupplies = 107;
  config.miningResearchCostMc = 108;
  config.miningResearchEffect = 9;
  config.maximumMiningResearch = 10;
  config.schoolCostSupplies = 111;
  config.schoolCostMc = 112;
  config.schoolEffect = 13;
  config.universityCostSupplies = 114;
  config.universityCostMc = 115;
  config.universityEffect = 16;
  config.familyPlanningCostSupplies = 117;
  config.familyPlanningCostMc = 118;
  config.familyPlanningEffect = -5;
  config.maximumFamilyPlannings = 20;
  config.roboticFactoryCostSupplies = 1500;
  // The highest 16-bit value, the counterpart of the -32768 above.
  config.roboticFactoryCostMc = 32767;
  config.roboticFactoryProduces = 23;
  // Zero is shown as "no", and the hull below as "#0"; tests that want other values set them after
  // the fixture is built and before reportTurn().
  config.birdmenCloakFreighters = 0;
  config.randomJumpHull = 0;
  return config;
}

// The robotic factory lines belong here, although the fields are assigned after the family
// planning ones. Lines end in a carriage return alone, and an empty line closes the text.
const std::string kFirstText =
    "(-g0000)<<< Zorvik v1.5 config (1/2)>>>\r"
    "\r"
    "Stadium cost supplies: 0\r"
    "Stadium cost mc: -32768\r"
    "Stadium effect: 3\r"
    "Theme park cost supplies: 104\r"
    "Theme park cost mc: 105\r"
    "Theme park effect: 6\r"
    "Mining research cost supplies: 107\r"
    "Mining research cost mc: 108\r"
    "Mining research effect: 9\r"
    "Maximum mining research: 10\r"
    "Robotic factory cost supplies: 1500\r"
    "Robotic factory cost mc: 32767\r"
    "Robotic factory produces: 23\r"
    "\r";

// The second text up to the cloaking switch's value, and after it.
const std::string kSecondTextOpening =
    "(-g0000)<<< Zorvik v1.5 config (2/2)>>>\r"
    "\r"
    "School cost supplies: 111\r"
    "School cost mc: 112\r"
    "School effect: 13\r"
    "University cost supplies: 114\r"
    "University cost mc: 115\r"
    "University effect: 16\r"
    "Family planning cost supplies: 117\r"
    "Family planning cost mc: 118\r"
    "Family planning effect: -5\r"
    "Maximum family plannings: 20\r"
    "Birdmen cloak freighters: ";

// Tests set planet codes, and if need be configuration fields, in memory and then call
// reportTurn(), which writes the files and runs the turn. Changes made after that call come too
// late for the turn.
class ConfigReportTest : public BuildingsGameTest {
 protected:
  ConfigReportTest() { game.config = distinctConfig(); }

  // The owner is narrowed to the record's 16 bits without a range check, so tests can plant owners
  // that are no players, such as 0, 12 and -1.
  void setCode(int recordIndex, int owner, const char* code) {
    game.planet(recordIndex).owner = static_cast<std::int16_t>(owner);
    game.planet(recordIndex).friendlyCode.set(code);
  }

  // Runs a turn that must leave the planets and tables as they were, and
  // gives the recipients of the messages in order.
  std::vector<int> reportTurn() {
    game.writeAll();
    game.writeCloakFlags();
    // The expectation is taken before the turn runs, so nothing the turn does can slip into it.
    GameBuilder unchanged = expectedGame();
    runTurn();
    expectFilesAsIn(unchanged);
    std::vector<int> recipients;
    // One entry per message, not per player: a single report, being two texts, gives its player
    // twice, as in {3, 3}.
    for (const auto& message : outbox()) recipients.push_back(message.recipient);
    return recipients;
  }
};

TEST_F(ConfigReportTest, TwoTextsLabelForLabel) {
  setCode(8, 3, "con");

  EXPECT_EQ(reportTurn(), (std::vector<int>{3, 3}));

  auto messages = outbox();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].text, kFirstText);
  EXPECT_EQ(messages[1].text, kSecondTextOpening + "no\rRandom jump: hull #0\r\r");
  // Each message counts as one logged action, so one report makes 2 and two reports make 4.
  EXPECT_EQ(loggedActions(), 2);
}

// The shown text carries its own carriage return. With an empty one, the label runs straight into
// the next line: "Birdmen cloak freighters: Random jump: hull #7".
struct CloakSwitch {
  std::int16_t value;
  std::string shown;  // what follows the label
};

class ConfigCloakSwitchTest : public ConfigReportTest, public ::testing::WithParamInterface<CloakSwitch> {};

TEST_P(ConfigCloakSwitchTest, ShowsNoYesOrNothingAtAll) {
  game.config.birdmenCloakFreighters = GetParam().value;
  game.config.randomJumpHull = 7;
  setCode(8, 3, "con");

  EXPECT_EQ(reportTurn(), (std::vector<int>{3, 3}));

  auto messages = outbox();
  ASSERT_EQ(messages.size(), 2u);
  std::string text = messages[1].text;
  EXPECT_EQ(text, kSecondTextOpening + GetParam().shown + "Random jump: hull #7\r\r");
  std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r'));
  // The opening has 12 carriage returns: title, empty line, 3 for the school, 3 for the university
  // and 4 for family planning. The jump line and the closing empty line make 14, and a shown "no"
  // or "yes" makes 15.
  EXPECT_EQ(lines, GetParam().shown.empty() ? 14u : 15u);
}

// 2 and -1 show that "yes" means exactly 1, not anything other than zero.
INSTANTIATE_TEST_SUITE_P(Values, ConfigCloakSwitchTest,
                         ::testing::Values(CloakSwitch{0, "no\r"}, CloakSwitch{1, "yes\r"}, CloakSwitch{2, ""},
                                           CloakSwitch{-1, ""}));

// Player 3 has the veto on the lower record and player 4 on the higher one, so a scan that decides
// at the first code it meets fails for one of them.
TEST_F(ConfigReportTest, VetoOnAnyPlanetWinsWhateverTheOrder) {
  setCode(5, 3, "noc");
  setCode(9, 3, "con");
  setCode(20, 4, "con");
  setCode(21, 4, "noc");
  setCode(30, 7, "con");
  setCode(31, 7, "NOC");  // no veto: case matters

  EXPECT_EQ(reportTurn(), (std::vector<int>{7, 7}));
  EXPECT_EQ(loggedActions(), 2);
}

TEST_F(ConfigReportTest, ThreeRequestsOfOnePlayerGiveOneReport) {
  setCode(1, 5, "con");
  setCode(250, 5, "con");
  setCode(500, 5, "con");

  EXPECT_EQ(reportTurn(), (std::vector<int>{5, 5}));
  EXPECT_EQ(loggedActions(), 2);
}

// The higher player sits on the lower record, so reports sent in planet order would come out as 7,
// 7, 3, 3.
TEST_F(ConfigReportTest, PlayersInAscendingOrderEachWithBothTexts) {
  setCode(4, 7, "con");
  setCode(100, 3, "con");

  EXPECT_EQ(reportTurn(), (std::vector<int>{3, 3, 7, 7}));

  auto messages = outbox();
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[0].text, kFirstText);
  EXPECT_EQ(messages[1].text.substr(0, kSecondTextOpening.size()), kSecondTextOpening);
  EXPECT_EQ(messages[2].text, kFirstText);
  EXPECT_EQ(messages[3].text.substr(0, kSecondTextOpening.size()), kSecondTextOpening);
  EXPECT_EQ(loggedActions(), 4);
}

// The first three planets have the exact code but an owner who is no player; the other three have
// a real owner but the wrong case. Either alone is enough to get no report.
TEST_F(ConfigReportTest, UnownedPlanetsAndOtherCasesAskForNothing) {
  setCode(1, 0, "con");
  setCode(2, 12, "con");
  setCode(3, -1, "con");
  setCode(4, 2, "CON");
  setCode(5, 2, "Con");
  setCode(6, 2, "coN");

  EXPECT_TRUE(reportTurn().empty());
  EXPECT_EQ(loggedActions(), 0);
}

}  // namespace
}  // namespace zorvik::testing
