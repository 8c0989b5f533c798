#include "commands/setup/sample_game.h"

#include <filesystem>

#include "gamefiles/tool_failure.h"
#include "gamekit/game_builder.h"
#include "platform/byte_text.h"

namespace zorvik::tools {

namespace {

void setPlanet(gamekit::GameBuilder& game, int record, std::int16_t owner, const char* code, std::int32_t supplies,
               std::int32_t mc, std::int32_t natives) {
  PlanetRecord& planet = game.planet(record);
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

// Refuses anything but a new directory in an existing one, or an empty one.
void prepareDirectory(const std::filesystem::path& directory) {
  std::error_code error;
  std::filesystem::file_status status = std::filesystem::status(directory, error);
  if (std::filesystem::exists(status)) {
    if (!std::filesystem::is_directory(status)) {
      throw ToolFailure(directory.string() + ": exists and is not a directory; the sample game needs a new or empty one");
    }
    if (!std::filesystem::is_empty(directory, error) || error) {
      throw ToolFailure(directory.string() + ": not empty; the sample game goes only into a new or empty directory, so "
                        "that nothing is overwritten");
    }
    return;
  }
  if (!std::filesystem::create_directory(directory, error) || error) {
    throw ToolFailure(directory.string() + ": cannot create: " + (error ? error.message() : "it exists"));
  }
}

}  // namespace

Json writeSampleGame(const std::string& directory, SampleNames names) {
  prepareDirectory(directory);
  gamekit::GameBuilder game(directory);
  game.lowerCaseHostFiles = names == SampleNames::lowerCase;
  // Orders that the starter configuration lets through, and one it does not.
  setPlanet(game, 12, 1, "bst", 1000, 2000, 0);      // a stadium
  setPlanet(game, 13, 1, "bmr", 1000, 1000, 0);      // a mining research center
  setPlanet(game, 14, 1, "con", 50, 50, 0);          // asks for the configuration
  setPlanet(game, 15, 1, "STS", 50, 50, 0);          // asks for reports on all planets of player 1
  setPlanet(game, 20, 2, "bnu", 1500, 2000, 30000);  // a university for natives
  game.planet(20).nativeLevel = 4;                   // high enough for it to lift further
  setPlanet(game, 21, 2, "brf", 1200, 3000, 0);      // too few supplies for a robotic factory
  setPlanet(game, 30, 3, "bns", 300, 600, 5000);     // a native school
  setPlanet(game, 31, 3, "sts", 10, 10, 0);          // a report on this planet, which has nothing
  setPlanet(game, 40, 0, "bst", 9999, 9999, 0);      // unowned: no order is carried out
  setPlanet(game, 41, 4, "bfp", 1000, 1000, 2000);   // a family planning center

  ShipRecord& freighter = game.ship(7);  // a Birdmen freighter that asks to cloak
  freighter.owner = 3;
  freighter.friendlyCode.set("CLK");
  freighter.hullNumber = 16;
  freighter.fuel = 60;
  freighter.cloakLevel = 0;
  ShipRecord& jumper = game.ship(9);  // a moving ship of hull 15, for the random jump
  jumper.owner = 5;
  jumper.hullNumber = 15;
  jumper.speed = 1;
  jumper.fuel = 100;
  jumper.positionX = 1500;
  jumper.positionY = 1500;
  jumper.courseX = 1600;
  jumper.courseY = 1500;

  try {
    game.writePlanetFile();
    game.writeShipFile();
    game.writeShipPositions();
    game.writeHullFile();
  } catch (const std::runtime_error& failure) {
    throw ToolFailure(failure.what());
  }
  Json files = Json::array();
  for (std::string_view name : {"PDATA.HST", "SHIP.HST", "SHIPXY.HST", "HULLSPEC.DAT"}) {
    files.push_back(game.lowerCaseHostFiles ? asciiLowered(name) : std::string(name));
  }
  return {{"directory", directory}, {"files", files}};
}

void printSampleGame(const Json& facts, std::ostream& out) {
  std::string directory = facts["directory"].get<std::string>();
  out << "The sample game's host files are in " << directory << ":";
  for (const Json& file : facts["files"]) out << " " << file.get<std::string>();
  out << "\nNext: zrvsetup " << directory << " sets it up for Zorvik, then zorvik " << directory << " runs a turn.\n";
}

}  // namespace zorvik::tools
