// Writes the bundled sample game: a small game directory in which a turn has
// something to do for every rule of the add-on.
#include <cstdio>
#include <filesystem>
#include <string>

#include "gamekit/game_builder.h"

using zorvik::gamekit::GameBuilder;

namespace {

void setPlanet(GameBuilder& game, int record, std::int16_t owner, const char* code, std::int32_t supplies,
               std::int32_t mc, std::int32_t natives) {
  zorvik::PlanetRecord& planet = game.planet(record);
  planet.owner = owner;
  planet.friendlyCode.set(code);
  planet.supplies = supplies;
  planet.mc = mc;
  planet.colonists = 25000;
  planet.natives = natives;
  planet.colonistHappiness = 80;
  planet.nativeHappiness = 70;
  planet.nativeLevel = 1;
  for (auto& rate : planet.miningRates) rate = 40;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
    return 2;
  }
  std::filesystem::path directory = argv[1];
  std::error_code error;
  std::filesystem::remove_all(directory, error);
  std::filesystem::create_directories(directory);

  GameBuilder game(directory.string());
  game.config = zorvik::gamekit::typicalConfig();
  game.config.birdmenCloakFreighters = 1;
  game.config.randomJumpHull = 15;

  setPlanet(game, 12, 1, "bst", 1000, 2000, 0);     // orders a stadium
  setPlanet(game, 13, 1, "STS", 50, 50, 0);         // asks for reports on all planets of player 1
  setPlanet(game, 14, 1, "con", 50, 50, 0);         // asks for the configuration
  setPlanet(game, 20, 2, "bnu", 900, 900, 30000);   // a university for natives
  setPlanet(game, 21, 2, "brf", 1200, 3000, 0);     // too few supplies for a factory
  setPlanet(game, 30, 3, "sts", 10, 10, 5000);      // report on this planet
  setPlanet(game, 40, 0, "bst", 9999, 9999, 0);     // unowned: no order, buildings go
  game.buildings.count(13, zorvik::BuildingKind::miningResearchCenter) = 2;
  game.buildings.count(30, zorvik::BuildingKind::nativeSchool) = 1;
  game.buildings.count(40, zorvik::BuildingKind::themePark) = 1;
  game.factories.setFlag(13, 1);

  zorvik::ShipRecord& freighter = game.ship(7);  // a Birdmen freighter about to cloak
  freighter.owner = 3;
  freighter.friendlyCode.set("CLK");
  freighter.hullNumber = 16;
  freighter.fuel = 60;
  freighter.cloakLevel = 0;
  zorvik::ShipRecord& jumper = game.ship(9);  // a moving ship of the jumping hull
  jumper.owner = 5;
  jumper.hullNumber = 15;
  jumper.speed = 1;
  jumper.fuel = 100;
  jumper.positionX = 1500;
  jumper.positionY = 1500;
  jumper.courseX = 1600;
  jumper.courseY = 1500;

  game.writeAll();
  std::printf("sample game written to %s\n", directory.string().c_str());
  return 0;
}
