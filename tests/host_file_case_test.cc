// Hosts on Linux often write their files in lower case: a whole turn must find
// every host file under its lower-case name and create no upper-case twin.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/foundation_helpers.h"
#include "support/game_test.h"
#include "support/ship_orders.h"
#include "support/hostfiles_bytes.h"

namespace zorvik::testing {
namespace {

using gamekit::int16At;
using hostfiles::putInt16;
using hostfiles::putInt32;

class HostFileCaseTest : public GameTest {
 protected:
  std::string lower(const std::string& name) const { return gameDirectory + name; }
};

TEST_F(HostFileCaseTest, TurnOnLowerCaseHostFilesUsesThemAll) {
  game.lowerCaseHostFiles = true;
  game.config.birdmenCloakFreighters = 1;
  game.config.randomJumpHull = 5;
  placeStadiumOrder();
  placeCloakingFreighter(game.ship(3), 1);
  placeJumpingShip(game.ship(7), 2, 5);
  random.draws = {0.5, 0.25};
  game.writeAll();
  game.writeCloakFlags();
  game.writeCloakMarks();
  Bytes index;
  putInt16(index, 0, 1);
  putInt16(index, 2, 6);
  putInt32(index, 4, 1);
  putInt16(index, 8, 10);
  gamekit::writeBytes(lower("messpnt.tmp"), index);
  gamekit::writeBytes(lower("mess.tmp"), Bytes{0x35, 0x3A, 0x7D, 0x80, 0x3D, 0x3D, 0x44, 0x36, 0x4E, 0x4F});
  // The game directory's copy is too short, so the lookup falls back to the
  // current directory's, also in lower case.
  std::filesystem::rename(lower("hullspec.dat"), currentDirectory + "hullspec.dat");
  gamekit::writeBytes(lower("hullspec.dat"), Bytes(5, 0));

  auto namesBefore = namesIn(gameDirectory);

  std::string shown = runTurn();

  EXPECT_EQ(shown, "\n Executing Zorvik!  Parity check: ok.\n\n");
  // No upper-case twin: the names are those the host wrote, less the short
  // hull file, which is deleted, and the new log, in the same case.
  std::vector<std::string> expected;
  for (const std::string& name : namesBefore) {
    if (name != "hullspec.dat") expected.push_back(name);
  }
  expected.push_back(inRunsCase("zorvik.log"));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(namesIn(gameDirectory), expected);
  EXPECT_EQ(namesIn(currentDirectory), std::vector<std::string>{"hullspec.dat"});

  EXPECT_TRUE(gamekit::readPlanets(lower("pdata.hst"))[11].friendlyCode.is("cst"));
  EXPECT_EQ(gamekit::readBuildingTable(lower("zorvik.dat")).entry(67), 1);
  auto ships = gamekit::readShips(lower("ship.hst"));
  EXPECT_EQ(ships[2].orderCode, 10);
  EXPECT_EQ(ships[6].speed, 0);
  Bytes positions = gamekit::readBytes(lower("shipxy.hst"));
  EXPECT_EQ(positions.size(), 4000u);
  EXPECT_EQ(int16At(positions, 48), ships[6].positionX);
  EXPECT_EQ(int16At(positions, 50), ships[6].positionY);
  Bytes flags = gamekit::readBytes(lower("scd.hst"));
  EXPECT_EQ(flags.size(), 1000u);
  EXPECT_EQ(int16At(flags, 4), 1);
  EXPECT_EQ(int16At(gamekit::readBytes(lower("cloakc.hst")), 4), 1);

  auto messages = outbox();
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[0].text, "(-ps007)AB");
  EXPECT_EQ(messages[1].text.substr(0, 8), "(-ps012)");
  EXPECT_EQ(messages[2].text.substr(0, 8), "(-s0003)");
  EXPECT_EQ(messages[3].text.substr(0, 8), "(-s0007)");
  EXPECT_EQ(lastLogLine(), " 12-21-2024    4  actions |  all ok!");
}

}  // namespace
}  // namespace zorvik::testing
