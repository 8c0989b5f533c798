// Reports of the buildings on a planet ("sts") or on all of a player's
// planets ("STS").
#include <array>
#include <string>
#include <vector>

#include "buildings/status_report.h"
#include "support/buildings_game_test.h"

namespace zorvik::testing {
namespace {

using gamekit::GameBuilder;
using Counts = std::array<std::int16_t, kBuildingKindCount>;  // by BuildingKind, from 1

class StatusReportTest : public BuildingsGameTest {
 protected:
  StatusReportTest() { game.config = configWithoutEffects(); }

  // An owned planet that is planet number recordIndex, with buildings.
  PlanetRecord& planet(int recordIndex, int owner, const char* code, const Counts& counts = {}, int factory = 0) {
    PlanetRecord& record = game.planet(recordIndex);
    record.owner = static_cast<std::int16_t>(owner);
    record.friendlyCode.set(code);
    for (int kind = 1; kind <= kBuildingKindCount; ++kind) {
      game.buildings.count(recordIndex, static_cast<BuildingKind>(kind)) = counts[static_cast<std::size_t>(kind - 1)];
    }
    game.factories.entry(record.planetId) = static_cast<std::int16_t>(factory);
    return record;
  }

  // Runs a turn that must leave every file as it was, and gives the messages.
  std::vector<gamekit::OutboxMessage> reportTurn() {
    game.writeAll();
    GameBuilder unchanged = expectedGame();
    runTurn();
    expectFilesAsIn(unchanged);
    return outbox();
  }
};

const char kHeading[] = "<<< Planetary Status >>>\r\r";

TEST_F(StatusReportTest, Planet17WithStadiumThreeMiningCentersAndFactory) {
  // Planet 17 lies at record 40; record 17 is planet 40, unowned.
  game.planet(17).planetId = 40;
  game.planet(40).planetId = 17;
  planet(40, 3, "sts", {1, 0, 3, 0, 0, 0}, 1);

  auto messages = reportTurn();

  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].recipient, 3);
  EXPECT_EQ(messages[0].text, std::string("(-ps017)") + kHeading +
                                  "Planet # 17\r\r - Stadium\r - 3 Mining research centers\r - Robotic factory\r");
  EXPECT_EQ(loggedActions(), 2);  // the report and the buildings acting
}

TEST_F(StatusReportTest, LinesFollowTheCounts) {
  planet(50, 4, "sts", {1, 1, 1, 1, 1, 5}, 1);
  planet(51, 4, "sts", {2, 2, 2, 2, 2, 1});
  planet(52, 4, "sts", {2, 0, 0, 0, 0, 0});
  planet(53, 4, "sts", {}, 1);
  planet(54, 4, "sts");  // nothing to report
  planet(55, 4, "sts", {1, 0, 0, 0, 0, 0}).planetId = -5;

  auto messages = reportTurn();

  ASSERT_EQ(messages.size(), 5u);
  EXPECT_EQ(messages[0].text, std::string("(-ps050)") + kHeading +
                                  "Planet # 50\r\r - Stadium\r - Theme park\r - 1 Mining research center\r"
                                  " - Native school\r - Native university\r - 5 Family planning centers\r"
                                  " - Robotic factory\r");
  EXPECT_EQ(messages[1].text, std::string("(-ps051)") + kHeading +
                                  "Planet # 51\r\r - 2 Mining research centers\r - 1 Family planning center\r");
  EXPECT_EQ(messages[2].text, std::string("(-ps052)") + kHeading + "Planet # 52\r\r");
  EXPECT_EQ(messages[3].text, std::string("(-ps053)") + kHeading + "Planet # 53\r\r - Robotic factory\r");
  EXPECT_EQ(messages[4].text, std::string("(-ps0-5)") + kHeading + "Planet #-5\r\r - Stadium\r");
  for (const auto& message : messages) EXPECT_EQ(message.recipient, 4);
  EXPECT_EQ(loggedActions(), 10);  // five reports, five planets acted on
}

TEST_F(StatusReportTest, AllPlanetsOfAPlayerOnceEachInRecordOrder) {
  planet(10, 3, "STS");  // no buildings of its own
  planet(11, 3, "sts", {1, 0, 0, 0, 0, 0});
  planet(12, 3, "abc", {0, 1, 0, 0, 0, 0});
  planet(13, 4, "abc", {1, 0, 0, 0, 0, 0});
  planet(14, 4, "sts", {0, 0, 0, 1, 0, 0});
  planet(15, 5, "sts");
  planet(20, 3, "STS", {0, 0, 1, 0, 0, 0});

  auto messages = reportTurn();

  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[0].recipient, 3);
  EXPECT_EQ(messages[0].text, std::string("(-ps011)") + kHeading + "Planet # 11\r\r - Stadium\r");
  EXPECT_EQ(messages[1].recipient, 3);
  EXPECT_EQ(messages[1].text, std::string("(-ps012)") + kHeading + "Planet # 12\r\r - Theme park\r");
  EXPECT_EQ(messages[2].recipient, 4);
  EXPECT_EQ(messages[2].text, std::string("(-ps014)") + kHeading + "Planet # 14\r\r - Native school\r");
  EXPECT_EQ(messages[3].recipient, 3);
  EXPECT_EQ(messages[3].text, std::string("(-ps020)") + kHeading + "Planet # 20\r\r - 1 Mining research center\r");
  EXPECT_EQ(loggedActions(), 9);  // four reports, five planets acted on
}

TEST_F(StatusReportTest, CodesDifferingInCaseAskForNothing) {
  int recordIndex = 30;
  for (const char* code : {"Sts", "sTs", "stS", "STs", "StS", "sTS"}) {
    planet(recordIndex++, 6, code, {1, 0, 0, 0, 0, 0});
  }

  auto messages = reportTurn();

  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(loggedActions(), 6);  // only the stadiums acting
}

// In a whole turn the reset clears the buildings of unowned planets first, so
// the phase runs alone here, on tables that still hold them.
TEST_F(StatusReportTest, UnownedPlanetsAskForNothingAndMarkNobody) {
  planet(60, 0, "STS", {1, 0, 0, 0, 0, 0});
  planet(61, 12, "STS", {1, 0, 0, 0, 0, 0});
  planet(62, -1, "sts", {1, 0, 0, 0, 0, 0});
  planet(63, 1, "abc", {1, 0, 0, 0, 0, 0});
  planet(64, 11, "abc", {1, 0, 0, 0, 0, 0});
  planet(65, 0, "sts", {0, 0, 0, 0, 0, 0}, 1);
  game.writeAll();
  Bytes before = bytesOf("PDATA.HST");
  RunContext& run = context();
  run.buildings = game.buildings;
  run.factories = game.factories;

  sendStatusReports(run);

  EXPECT_TRUE(outbox().empty());
  EXPECT_EQ(run.journal.actionCount, 0);
  EXPECT_EQ(differenceBetween(bytesOf("PDATA.HST"), before), "");
}

}  // namespace
}  // namespace zorvik::testing
