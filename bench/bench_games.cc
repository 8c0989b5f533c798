// Writes the games of the benchmark into a directory: the worst case a turn
// can meet, a typical game, and variants of both that differ in one thing
// only (letter case, other files, a huge log, a full outbox).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

#include "gamekit/game_builder.h"
#include "hostfiles/game_limits.h"
#include "hostfiles/little_endian.h"
#include "hostfiles/message_outbox.h"

namespace zorvik::bench {

namespace {

using gamekit::Bytes;
using gamekit::GameBuilder;

constexpr std::int16_t kBirdmen = 3;
constexpr std::int16_t kJumpHull = 15;
constexpr std::int16_t kFreighterHull = 16;
constexpr int kFullOutbox = 30000;
constexpr std::int64_t kHugeLog = std::int64_t{1} << 30;
constexpr int kOtherFiles = 300;

// What a game holds besides the host's records: the outbox, the log and
// unrelated files in the directory.
struct Extras {
  int messagesInOutbox = 0;
  std::int64_t logSize = 0;
  int otherFiles = 0;
};

void appendInt16(Bytes& to, std::int16_t value) {
  auto bytes = bytesOf(Int16LE(value));
  to.insert(to.end(), bytes.begin(), bytes.end());
}

void appendInt32(Bytes& to, std::int32_t value) {
  auto bytes = bytesOf(Int32LE(value));
  to.insert(to.end(), bytes.begin(), bytes.end());
}

// Messages as the host leaves them for the players, each behind the previous.
void writeOutbox(const GameBuilder& game, int count) {
  Bytes index;
  Bytes texts;
  appendInt16(index, static_cast<std::int16_t>(count));
  for (int n = 1; n <= count; ++n) {
    std::string text = "(-h0" + outbox::threeDigitId(static_cast<std::int16_t>(n % 1000)) + ")<<< Host >>>\r\r";
    text += std::string(static_cast<std::size_t>(20 + n % 60), 'x') + "\r";
    appendInt16(index, static_cast<std::int16_t>(n % kPlayerCount + 1));
    appendInt32(index, static_cast<std::int32_t>(texts.size() + 1));
    appendInt16(index, static_cast<std::int16_t>(text.size()));
    for (char c : text) texts.push_back(outbox::encodeByte(static_cast<std::uint8_t>(c)));
  }
  gamekit::writeBytes(game.pathOf("MESSPNT.TMP"), index);
  gamekit::writeBytes(game.pathOf("MESS.TMP"), texts);
}

// A log of size bytes whose last bytes are entries of earlier runs; what lies
// before them is a hole, so that a log of a gibibyte costs no memory.
void writeLog(const GameBuilder& game, std::int64_t size) {
  std::string path = game.pathOf("ZORVIK.LOG");
  gamekit::writeBytes(path, {});
  if (size == 0) return;
  std::string entries;
  while (static_cast<std::int64_t>(entries.size()) < std::min<std::int64_t>(size, 4096)) {
    entries += " " + std::string(47, '*') + "\r\r\n 12-21-2024    7  actions |  all ok!\r\n";
  }
  entries.resize(static_cast<std::size_t>(std::min<std::int64_t>(size, static_cast<std::int64_t>(entries.size()))));
  std::filesystem::resize_file(path, static_cast<std::uintmax_t>(size));
  std::fstream log(path, std::ios::binary | std::ios::in | std::ios::out);
  log.seekp(size - static_cast<std::int64_t>(entries.size()));
  log.write(entries.data(), static_cast<std::streamsize>(entries.size()));
  if (!log) throw std::runtime_error("cannot write " + path);
}

// Files of the host's and the players' that the turn has no business with.
void writeOtherFiles(const GameBuilder& game, int count) {
  for (int k = 1; k <= count; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, k % 2 == 0 ? "player%03d.trn" : "BACKUP%03d.OLD", k);
    gamekit::writeBytes(game.directory() + name, Bytes(512, static_cast<std::uint8_t>(k)));
  }
}

void writeGame(GameBuilder& game, const Extras& extras) {
  game.writeAll();
  game.writeCloakFlags();
  game.writeCloakMarks();
  writeOutbox(game, extras.messagesInOutbox);
  writeLog(game, extras.logSize);
  writeOtherFiles(game, extras.otherFiles);
}

void giveEveryBuilding(GameBuilder& game, int recordIndex) {
  for (int kind = 1; kind <= kBuildingKindCount; ++kind) game.buildings.count(recordIndex, static_cast<BuildingKind>(kind)) = 1;
  game.factories.setFlag(game.planet(recordIndex).planetId, 1);
}

void setWealth(PlanetRecord& planet, std::int32_t supplies, std::int32_t mc) {
  planet.supplies = supplies;
  planet.mc = mc;
  planet.colonists = 40000;
  planet.colonistHappiness = 70;
  planet.nativeHappiness = 60;
  planet.nativeLevel = 1;
  for (auto& rate : planet.miningRates) rate = 30;
}

// Every rule at its most: every planet owned and built up, a report for every
// planet, an order on most, and all 500 ships cloaking and jumping, each of
// them a message behind 30,000 others.
void worstCase(GameBuilder& game) {
  game.config = gamekit::typicalConfig();
  game.config.maximumMiningResearch = 5;
  game.config.maximumFamilyPlannings = 5;
  game.config.birdmenCloakFreighters = 1;
  game.config.randomJumpHull = kJumpHull;
  for (int i = 1; i <= kPlanetCount; ++i) {
    PlanetRecord& planet = game.planet(i);
    planet.owner = static_cast<std::int16_t>((i - 1) % kPlayerCount + 1);
    setWealth(planet, 1000000, 1000000);
    planet.natives = 20000;
    giveEveryBuilding(game, i);
    if (i <= kPlayerCount) {
      planet.friendlyCode.set("STS");
    } else if (i <= 2 * kPlayerCount) {
      planet.friendlyCode.set("con");
    } else {
      planet.friendlyCode.set(i % 2 == 0 ? "bmr" : "bfp");
    }
  }
  HullRecord& hull = game.hull(kJumpHull);
  hull.hullFreighterTestA = 0;
  hull.hullFreighterTestB = 0;
  hull.hullFreighterTestC = 0;
  for (int i = 1; i <= kShipCount; ++i) {
    ShipRecord& ship = game.ship(i);
    ship.owner = kBirdmen;
    ship.friendlyCode.set(i % 2 == 0 ? "CLK" : "clk");
    ship.hullNumber = kJumpHull;
    ship.fuel = 100;
    ship.speed = 1;
    ship.positionX = static_cast<std::int16_t>(1000 + i);
    ship.positionY = 1500;
    ship.courseX = 2000;
    ship.courseY = 2000;
  }
}

// A game in the middle of its course: 300 of 500 planets owned, a third of
// them built up, a few orders and reports, a couple of ships at work. A turn
// sends 57 messages: 20 constructions, 20 reports, 6 configuration messages,
// 6 ships that start cloaking and 5 that jump.
void typicalGame(GameBuilder& game) {
  game.config = gamekit::typicalConfig();
  game.config.birdmenCloakFreighters = 1;
  game.config.randomJumpHull = kJumpHull;
  constexpr int kOwned = 300;
  constexpr std::int16_t kReportingPlayer = 4;
  for (int i = 1; i <= kPlanetCount; ++i) {
    PlanetRecord& planet = game.planet(i);
    if (i > kOwned) {
      // Unowned now: whatever they had goes.
      if (i % 10 == 0) game.buildings.count(i, BuildingKind::stadium) = 1;
      continue;
    }
    auto owner = static_cast<std::int16_t>((i - 1) % kPlayerCount + 1);
    planet.owner = owner;
    setWealth(planet, 500 + 10 * i, 800 + 15 * i);
    if (i % 4 == 0) planet.natives = 10000 + i;
    if (i % 3 == 0) {
      game.buildings.count(i, BuildingKind::stadium) = 1;
      if (i % 6 == 0) game.buildings.count(i, BuildingKind::miningResearchCenter) = 2;
      if (i % 9 == 0) game.factories.setFlag(planet.planetId, 1);
    }
    if (owner == kReportingPlayer && i <= 115) giveEveryBuilding(game, i);
  }
  // Player 4 asks for all of its planets: 16 of them have buildings.
  game.planet(4 + 11 * 22).friendlyCode.set("STS");
  // Single reports: four planets with buildings, two without.
  for (int i : {3, 30, 63, 99, 100, 101}) game.planet(i).friendlyCode.set("sts");
  // The configuration for players 2, 6 and 9; player 5 refuses it.
  for (int i : {2, 6, 9, 5}) game.planet(i + 11 * 5).friendlyCode.set("con");
  game.planet(5 + 11 * 7).friendlyCode.set("noc");
  // Twenty orders that go through, eight that cannot be paid.
  const char* orders[] = {"btp", "bmr", "bst", "bfp", "brf"};
  for (int k = 0; k < 28; ++k) {
    int i = 110 + 5 * k;
    if ((i - 1) % kPlayerCount + 1 == kReportingPlayer) ++i;
    PlanetRecord& planet = game.planet(i);
    planet.friendlyCode.set(orders[k % 5]);
    game.buildings.count(i, BuildingKind::stadium) = 0;
    game.factories.setFlag(planet.planetId, 0);
    if (k >= 20) setWealth(planet, 10, 10);
    else setWealth(planet, 5000, 5000);
  }

  for (int h = 1; h <= game.hullCount(); ++h) game.hull(h).hullFreighterTestA = h == kFreighterHull ? 0 : 1;
  for (int i = 1; i <= 150; ++i) {
    ShipRecord& ship = game.ship(i);
    ship.owner = static_cast<std::int16_t>(i % kPlayerCount + 1);
    ship.hullNumber = static_cast<std::int16_t>(i % 14 + 1);
    ship.fuel = static_cast<std::int16_t>(20 + i);
    ship.speed = static_cast<std::int16_t>(i % 9 == 1 ? 0 : i % 9);
    ship.positionX = static_cast<std::int16_t>(1000 + 7 * i);
    ship.positionY = static_cast<std::int16_t>(1200 + 5 * i);
    ship.courseX = static_cast<std::int16_t>(1100 + 7 * i);
    ship.courseY = ship.positionY;
  }
  for (int i = 1; i <= 6; ++i) {  // Birdmen freighters that start cloaking
    ShipRecord& ship = game.ship(i);
    ship.owner = kBirdmen;
    ship.friendlyCode.set(i % 2 == 0 ? "CLK" : "clk");
    ship.hullNumber = kFreighterHull;
  }
  for (int i = 7; i <= 10; ++i) {  // cloaked in an earlier turn
    ShipRecord& ship = game.ship(i);
    ship.owner = kBirdmen;
    ship.friendlyCode.set("CLK");
    ship.hullNumber = kFreighterHull;
    ship.orderCode = 10;
    ship.cloakLevel = 10;
    game.cloakFlags[static_cast<std::size_t>(i - 1)] = 1;
    game.cloakMarks[static_cast<std::size_t>(i - 1)] = 1;
  }
  game.ship(31).owner = kBirdmen;  // asks to cloak a warship: looked up, refused
  game.ship(31).friendlyCode.set("CLK");
  for (int i = 11; i <= 15; ++i) {  // moving ships of the jumping hull
    ShipRecord& ship = game.ship(i);
    ship.hullNumber = kJumpHull;
    ship.speed = 1;
    ship.fuel = 120;
  }
  for (int i = 16; i <= 30; ++i) game.ship(i).hullNumber = kJumpHull;  // of the hull, but not moving at speed 1
  for (int i = 16; i <= 30; ++i) game.ship(i).speed = static_cast<std::int16_t>(i % 2 == 0 ? 0 : 4);
}

struct Variant {
  std::function<void(GameBuilder&)> make;
  Extras extras;
  bool lowerCase = false;
};

const std::map<std::string, Variant>& variants() {
  static const std::map<std::string, Variant> all = {
      {"worst", {worstCase, {kFullOutbox, 4 * 1024, 0}}},
      {"worst-300", {worstCase, {kFullOutbox, 4 * 1024, kOtherFiles}}},
      {"worst-lower", {worstCase, {kFullOutbox, 4 * 1024, 0}, true}},
      {"worst-lower-300", {worstCase, {kFullOutbox, 4 * 1024, kOtherFiles}, true}},
      {"typical", {typicalGame, {0, 0, 0}}},
      {"typical-log", {typicalGame, {0, kHugeLog, 0}}},
      {"typical-outbox", {typicalGame, {kFullOutbox, 0, 0}}},
  };
  return all;
}

}  // namespace

}  // namespace zorvik::bench

int main(int argc, char** argv) {
  const auto& variants = zorvik::bench::variants();
  if (argc != 3 || !variants.contains(argv[1])) {
    std::fprintf(stderr, "usage: %s GAME DIRECTORY\ngames:", argv[0]);
    for (const auto& [name, variant] : variants) std::fprintf(stderr, " %s", name.c_str());
    std::fprintf(stderr, "\n");
    return 2;
  }
  const zorvik::bench::Variant& variant = variants.at(argv[1]);
  std::filesystem::path directory = argv[2];
  std::filesystem::remove_all(directory);
  std::filesystem::create_directories(directory);
  zorvik::gamekit::GameBuilder game(directory.string());
  game.lowerCaseHostFiles = variant.lowerCase;
  variant.make(game);
  zorvik::bench::writeGame(game, variant.extras);
  return 0;
}
