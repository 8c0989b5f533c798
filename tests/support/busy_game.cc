#include "support/busy_game.h"

#include <chrono>
#include <filesystem>

#include "hostfiles/little_endian.h"
#include "support/foundation_helpers.h"
#include "support/ship_orders.h"

namespace zorvik::testing {

namespace {

void setPlanet(gamekit::GameBuilder& game, int record, std::int16_t owner, const char* code) {
  PlanetRecord& planet = game.planet(record);
  planet.owner = owner;
  planet.friendlyCode.set(code);
  planet.supplies = 5000;
  planet.mc = 5000;
  planet.natives = 2000;
}

// The configuration in the older layout: the same fields without the five
// that came later.
gamekit::Bytes oldConfiguration(const AddonConfig& config) {
  auto bytes = zorvik::bytesOf(config);
  gamekit::Bytes old(bytes.begin(), bytes.begin() + 18);
  old.insert(old.end(), bytes.begin() + 20, bytes.begin() + 38);
  old.insert(old.end(), bytes.begin() + 46, bytes.begin() + 50);
  return old;
}

}  // namespace

void writeBusyGame(gamekit::GameBuilder& game, const std::string& currentDirectory) {
  game.config = gamekit::typicalConfig();
  game.config.birdmenCloakFreighters = 1;
  game.config.randomJumpHull = 5;
  setPlanet(game, 12, 4, "bst");
  setPlanet(game, 13, 4, "STS");
  setPlanet(game, 14, 5, "brf");
  setPlanet(game, 15, 6, "con");
  game.buildings.count(13, BuildingKind::miningResearchCenter) = 2;
  game.buildings.count(40, BuildingKind::stadium) = 1;  // on an unowned planet: reset
  placeCloakingFreighter(game.ship(7), 2);
  placeJumpingShip(game.ship(9), 6, 5);
  game.writeAll();

  gamekit::writeBytes(game.pathOf("ZORVIK.CFG"), oldConfiguration(game.config));
  gamekit::Bytes factories = gamekit::readBytes(game.pathOf("ZORVIK2.DAT"));
  factories.resize(1200, 0x44);
  gamekit::writeBytes(game.pathOf("ZORVIK2.DAT"), factories);
  gamekit::Bytes log = patternBytes(300);
  log[250] = 26;
  gamekit::writeBytes(game.pathOf("ZORVIK.LOG"), log);
  // Two messages of 5 bytes each, and stale bytes behind their texts.
  gamekit::writeBytes(game.pathOf("MESSPNT.TMP"), int16Bytes({2, 1, 1, 0, 5, 2, 6, 0, 5}));
  gamekit::writeBytes(game.pathOf("MESS.TMP"), patternBytes(14, 0x50));
  gamekit::writeBytes(game.pathOf("HULLSPEC.DAT"), patternBytes(5, 0x60));
  std::filesystem::remove(currentDirectory + "HULLSPEC.DAT");
}

void writeFullBackupsGame(gamekit::GameBuilder& game) {
  game.writeAll();
  gamekit::writeBytes(game.pathOf("ZORVIK.DAT"), patternBytes(9000, 7));
  auto base = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1000);
  gamekit::writeBytes(game.pathOf("ZORVIK.BAD"), patternBytes(300, 1));
  std::filesystem::last_write_time(game.pathOf("ZORVIK.BAD"), base + std::chrono::hours(500));
  for (int n = 1; n <= 99; ++n) {
    std::string name = std::string("ZORVIK.B") + static_cast<char>('0' + n / 10) + static_cast<char>('0' + n % 10);
    gamekit::writeBytes(game.pathOf(name), patternBytes(static_cast<std::size_t>(100 + n), static_cast<std::uint8_t>(n)));
    std::filesystem::last_write_time(game.pathOf(name), base + std::chrono::hours(n * 37 % 100));
  }
}

// Names as the platform tells them apart: on Windows their case is no part
// of them, and an undone deletion brings a file back under the name the run
// knew it by.
DirectoryBytes snapshotOfBoth(const std::string& gameDirectory, const std::string& currentDirectory) {
  DirectoryBytes files;
  for (const auto& [name, bytes] : snapshotOf(gameDirectory)) files["game/" + inRunsCase(name)] = bytes;
  for (const auto& [name, bytes] : snapshotOf(currentDirectory)) files["cwd/" + inRunsCase(name)] = bytes;
  return files;
}

std::string differences(const DirectoryBytes& found, const DirectoryBytes& expected) {
  std::string text;
  for (const auto& [name, bytes] : found) {
    auto other = expected.find(name);
    if (other == expected.end()) {
      text += " extra " + name + ";";
    } else if (other->second != bytes) {
      text += " changed " + name + " (" + std::to_string(bytes.size()) + " bytes, expected " +
              std::to_string(other->second.size()) + ");";
    }
  }
  for (const auto& [name, bytes] : expected) {
    if (!found.contains(name)) text += " missing " + name + ";";
  }
  return text;
}

}  // namespace zorvik::testing
