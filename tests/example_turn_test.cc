// The typical order from friendly code to log: a stadium ordered on record 12.
#include "support/game_test.h"

namespace zorvik::testing {
namespace {

// Runs one whole turn over a planet that holds a stadium order and checks each place where the
// order leaves a trace: console, planet record, building table, outbox and log.
class TypicalOrderTest : public GameTest {};

TEST_F(TypicalOrderTest, StadiumOrderIsBuiltActsAndIsLogged) {
  PlanetRecord& planet = placeStadiumOrder();
  planet.colonistHappiness = 90;
  game.writeAll();

  std::string shown = runTurn();

  EXPECT_EQ(shown, "\n Executing Zorvik!  Parity check: ok.\n\n");
  // Records are read into a vector from index 0, so planet 12 is element 11.
  PlanetRecord after = gamekit::readPlanets(pathOf("PDATA.HST"))[11];
  EXPECT_TRUE(after.friendlyCode.is("cst"));
  EXPECT_EQ(after.supplies, 900);
  EXPECT_EQ(after.mc, 800);
  // The turn adds 3 to the 90 set above.
  EXPECT_EQ(after.colonistHappiness, 93);
  EXPECT_EQ(gamekit::readBuildingTable(pathOf("ZORVIK.DAT")).entry(67), 1);
  auto messages = outbox();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].recipient, 4);
  EXPECT_EQ(messages[0].text, "(-ps012)<<< Planetary Status >>>\r\rPlanet # 12 constructed a stadium.\r\r");
  EXPECT_EQ(lastLogLine(), " 12-21-2024    2  actions |  all ok!");
}

}  // namespace
}  // namespace zorvik::testing
