// A game played for many turns in a row, with the host changing owners,
// friendly codes, resources and ships between turns at random (a seeded
// generator, so every run plays the same game). After every turn: the state
// files keep their sizes, the log grew by one entry, the outbox index holds
// together, every building paid for is in the tables, no host file shrank, no
// journal is left, and every byte the add-on has no business with is as the
// host left it.
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "hostfiles/little_endian.h"
#include "support/busy_game.h"
#include "support/foundation_helpers.h"
#include "support/game_test.h"

namespace zorvik::testing {
namespace {

#if defined(ZORVIK_SANITIZED_BUILD)
// Drives one game through many turns and works out from the files before a turn what the files
// after it may hold. In a turn changeAsTheHost edits the host files, a snapshot is taken, the
// add-on runs, and the check methods compare snapshot and result record by record. Nothing is
// reset in between, so the add-on's own results are the next turn's input. The check methods also
// count buildings, jumps and cloakings, and the test ends by asking that enough of them happened.
constexpr int kTurns = 250;  // the sanitizers make every turn several times slower
#elif defined(_WIN32)
constexpr int kTurns = 100;  // under Wine a turn and its checks take half a second
#else
constexpr int kTurns = 1000;
#endif

// Two bytes stand before the first record; checkTurn holds them, and whatever follows the last
// record, unchanged.
constexpr std::size_t kPlanetsStart = 2;
constexpr std::size_t kShipsStart = 2;
// 85 and 107 have to equal sizeof(PlanetRecord) and sizeof(ShipRecord), by which recordAt and
// putRecord step.
constexpr std::size_t kPlanetsEnd = kPlanetsStart + 85 * kPlanetCount;
constexpr std::size_t kShipsEnd = kShipsStart + 107 * kShipCount;

// Records are numbered from 1: planet 3 begins at 2 + 85 * 2 = 172. The result is a copy, so a
// change to it reaches the file only through putRecord and a write. The file has to hold the whole
// record.
template <typename Record>
Record recordAt(const Bytes& file, std::size_t start, int index) {
  std::array<std::uint8_t, sizeof(Record)> raw{};
  std::size_t at = start + sizeof(Record) * static_cast<std::size_t>(index - 1);
  std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(at), sizeof(Record), raw.begin());
  return recordFromBytes<Record>(raw);
}

template <typename Record>
void putRecord(Bytes& file, std::size_t start, int index, const Record& record) {
  auto raw = zorvik::bytesOf(record);
  std::copy(raw.begin(), raw.end(), file.begin() + static_cast<std::ptrdiff_t>(start + sizeof(Record) * static_cast<std::size_t>(index - 1)));
}

// What a record looks like with the fields that the add-on may write set to
// zero: two records agree here exactly when only those fields differ.
PlanetRecord planetWithoutWrittenFields(PlanetRecord planet) {
  planet.friendlyCode.set("");
  planet.colonists = 0;
  planet.supplies = 0;
  planet.mc = 0;
  for (auto& rate : planet.miningRates) rate = 0;
  planet.colonistHappiness = 0;
  planet.nativeHappiness = 0;
  planet.nativeLevel = 0;
  planet.natives = 0;
  return planet;
}

// Owner, hull number and friendly code are not zeroed, so a turn that changes one of them on a
// ship fails.
ShipRecord shipWithoutWrittenFields(ShipRecord ship) {
  ship.speed = 0;
  ship.courseX = 0;
  ship.courseY = 0;
  ship.positionX = 0;
  ship.positionY = 0;
  ship.orderCode = 0;
  ship.cloakLevel = 0;
  ship.fuel = 0;
  return ship;
}

// Ties an order's friendly code to what it builds and to its price. The price is a pointer to a
// config member, so that the table can be static while the amounts come from config_.
struct Order {
  const char* code;
  std::optional<BuildingKind> kind;  // none: the robotic factory
  bool counted;                      // counted up, not set to 1
  Int16LE AddonConfig::*supplies;
  Int16LE AddonConfig::*mc;
};

class LongRunTest : public GameTest {
 protected:
  void setUpGame();
  void changeAsTheHost(int turn);
  void checkTurn(const DirectoryBytes& before, const std::string& shown);
  void checkPlanets(const Bytes& before, const Bytes& after, const BuildingTable& tableBefore,
                    const BuildingTable& tableAfter, const FactoryTable& factoriesAfter);
  void checkShips(const Bytes& before, const Bytes& after, const Bytes& positionsBefore, const Bytes& positionsAfter);
  void checkOutbox(const Bytes& indexBefore, const Bytes& textsBefore);
  void checkLog(int turn, const Bytes& before);

  // Both ends are included, so an index into an array needs its size minus 1.
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(generator_); }
  bool chance(int percent) { return pick(1, 100) <= percent; }
  std::uint8_t anyByte() { return static_cast<std::uint8_t>(pick(0, 255)); }

  // All random choices draw from this one sequence. Adding, dropping or moving a single draw
  // changes the rest of the game. How the distributions use it is left to the standard library, so
  // the same game needs the same library.
  std::mt19937 generator_{20241221};
  // The prices and amounts that the checks expect; it has to match the config written to disk.
  AddonConfig config_;
  int constructions_ = 0;
  int jumps_ = 0;
  int cloakStarts_ = 0;
};

// A missing file counts as empty. So a file not yet created has size 0 before the turn, and one
// that vanished shows up as shrunk.
Bytes fileOf(const DirectoryBytes& files, const std::string& name) {
  auto found = files.find("game/" + name);
  return found == files.end() ? Bytes{} : found->second;
}

// Months have 28 days here, which keeps the date valid in February too. Turn 27 is 01-28-2024,
// turn 28 is 02-01-2024, and turn 336, after 12 * 28 days, is 01-01-2025.
CalendarDate dateOfTurn(int turn) { return {2024 + turn / 336, 1 + (turn / 28) % 12, 1 + turn % 28}; }

void LongRunTest::setUpGame() {
  config_ = gamekit::typicalConfig();
  config_.birdmenCloakFreighters = 1;
  config_.randomJumpHull = 5;
  game.config = config_;
  for (int i = 1; i <= kPlanetCount; ++i) {
    PlanetRecord& planet = game.planet(i);
    // Owners run from 0 to 12, past both ends of the 1 to 11 that checkOutbox accepts as
    // recipients.
    planet.owner = static_cast<std::int16_t>(i % 13);
    planet.colonists = 20000;
    planet.supplies = 2000;
    planet.mc = 2000;
    planet.natives = i % 3 == 0 ? 10000 : 0;
  }
  for (int i = 1; i <= 60; ++i) {
    ShipRecord& ship = game.ship(i);
    ship.owner = static_cast<std::int16_t>(i % 4 == 0 ? 3 : 1 + i % 11);
    // Every third ship gets the hull set as randomJumpHull above. Its 100 fuel pays for two jumps
    // of 40.
    ship.hullNumber = static_cast<std::int16_t>(i % 3 == 0 ? 5 : 2);
    ship.fuel = 100;
    ship.positionX = 1000;
    ship.positionY = 1000;
  }
  game.writeAll();
  game.writeCloakFlags();
  game.writeCloakMarks();
}

void LongRunTest::changeAsTheHost(int turn) {
  static const char* const kPlanetCodes[] = {"bst", "btp", "bmr", "bns", "brf", "bnu", "bfp", "sts",
                                             "STS", "con", "noc", "cst", "Bst", "abc", "   "};
  static const char* const kShipCodes[] = {"CLK", "clk", "Clk", "xyz"};
  // Read from disk and not from the game object, which knows nothing of what earlier turns
  // changed.
  Bytes planets = bytesOf("PDATA.HST");
  for (int n = pick(5, 40); n > 0; --n) {
    int i = pick(1, kPlanetCount);
    PlanetRecord planet = recordAt<PlanetRecord>(planets, kPlanetsStart, i);
    if (chance(20)) planet.owner = static_cast<std::int16_t>(pick(-1, 12));
    planet.friendlyCode.set(kPlanetCodes[pick(0, std::size(kPlanetCodes) - 1)]);
    if (chance(60)) planet.supplies = pick(0, 4000);
    if (chance(60)) planet.mc = pick(0, 4000);
    if (chance(20)) planet.natives = chance(50) ? 0 : pick(1, 100500);
    if (chance(20)) planet.colonists = pick(0, 100500);
    // Random values in bytes that the add-on does not write; checkPlanets would notice if a turn
    // disturbed them.
    if (chance(10)) planet.host41[static_cast<std::size_t>(pick(0, 15))] = anyByte();
    putRecord(planets, kPlanetsStart, i, planet);
  }
  gamekit::writeBytes(pathOf("PDATA.HST"), planets);

  Bytes ships = bytesOf("SHIP.HST");
  for (int n = pick(1, 12); n > 0; --n) {
    // Reaches past the 60 ships of setUpGame, so records that were left out there come into play.
    int i = pick(1, 80);
    ShipRecord ship = recordAt<ShipRecord>(ships, kShipsStart, i);
    if (chance(30)) ship.owner = static_cast<std::int16_t>(chance(50) ? 3 : pick(0, 12));
    if (chance(50)) ship.friendlyCode.set(kShipCodes[pick(0, std::size(kShipCodes) - 1)]);
    if (chance(50)) ship.speed = static_cast<std::int16_t>(pick(0, 2));
    if (chance(50)) ship.courseX = static_cast<std::int16_t>(pick(900, 3100));
    if (chance(50)) ship.courseY = static_cast<std::int16_t>(pick(900, 3100));
    if (chance(50)) ship.fuel = static_cast<std::int16_t>(pick(0, 200));
    if (chance(20)) ship.hullNumber = static_cast<std::int16_t>(pick(1, 6));
    if (chance(20)) ship.orderCode = static_cast<std::int16_t>(chance(50) ? 10 : pick(0, 9));
    if (chance(20)) ship.cloakLevel = static_cast<std::int16_t>(pick(-2, 12));
    if (chance(10)) ship.host67[static_cast<std::size_t>(pick(0, 39))] = anyByte();
    putRecord(ships, kShipsStart, i, ship);
  }
  gamekit::writeBytes(pathOf("SHIP.HST"), ships);

  // The host delivers the messages now and then and starts an empty outbox.
  if (turn % 7 == 0) {
    // Both go together, because the index holds positions in the text file.
    std::filesystem::remove(pathOf("MESSPNT.TMP"));
    std::filesystem::remove(pathOf("MESS.TMP"));
  }
  clock.date = dateOfTurn(turn);
  // Left-over draws are dropped, so that a turn starts with 64 new ones however many the last one
  // used.
  random.draws.clear();
  for (int n = 0; n < 64; ++n) random.draws.push_back(std::uniform_real_distribution<double>(0.0, 1.0)(generator_));
}

void LongRunTest::checkPlanets(const Bytes& before, const Bytes& after, const BuildingTable& tableBefore,
                               const BuildingTable& tableAfter, const FactoryTable& factoriesAfter) {
  static const Order kOrders[] = {
      {"bst", BuildingKind::stadium, false, &AddonConfig::stadiumCostSupplies, &AddonConfig::stadiumCostMc},
      {"btp", BuildingKind::themePark, false, &AddonConfig::themeParkCostSupplies, &AddonConfig::themeParkCostMc},
      {"bmr", BuildingKind::miningResearchCenter, true, &AddonConfig::miningResearchCostSupplies,
       &AddonConfig::miningResearchCostMc},
      {"bns", BuildingKind::nativeSchool, false, &AddonConfig::schoolCostSupplies, &AddonConfig::schoolCostMc},
      {"brf", std::nullopt, false, &AddonConfig::roboticFactoryCostSupplies, &AddonConfig::roboticFactoryCostMc},
      {"bnu", BuildingKind::nativeUniversity, false, &AddonConfig::universityCostSupplies,
       &AddonConfig::universityCostMc},
      {"bfp", BuildingKind::familyPlanningCenter, true, &AddonConfig::familyPlanningCostSupplies,
       &AddonConfig::familyPlanningCostMc},
  };
  const AddonConfig& config = config_;
  for (int i = 1; i <= kPlanetCount; ++i) {
    auto was = recordAt<PlanetRecord>(before, kPlanetsStart, i);
    auto now = recordAt<PlanetRecord>(after, kPlanetsStart, i);
    SCOPED_TRACE("planet record " + std::to_string(i));
    // The zorvik:: is needed: within the fixture, plain bytesOf is the method that reads a file by
    // name.
    ASSERT_EQ(zorvik::bytesOf(planetWithoutWrittenFields(was)), zorvik::bytesOf(planetWithoutWrittenFields(now)));
    std::int32_t paidSupplies = 0;
    std::int32_t paidMc = 0;
    if (was.isOwned()) {
      for (const Order& order : kOrders) {
        if (!was.friendlyCode.is(order.code)) continue;
        // A carried-out order has its first letter replaced by c: "bst" becomes "cst".
        std::string confirmation = std::string("c") + (order.code + 1);
        // No confirmation means that the order was turned down, so the prices stay 0 and the
        // planet must not have paid.
        if (!now.friendlyCode.is(confirmation)) break;
        ++constructions_;
        paidSupplies = config.*order.supplies;
        paidMc = config.*order.mc;
        if (!order.kind) {
          // Factory flags go by the planet's id, the building table by the number of the record.
          EXPECT_EQ(factoriesAfter.flag(was.planetId), 1) << order.code;
        } else if (order.counted) {
          EXPECT_EQ(tableAfter.count(i, *order.kind), tableBefore.count(i, *order.kind) + 1) << order.code;
        } else {
          EXPECT_EQ(tableAfter.count(i, *order.kind), 1) << order.code;
        }
      }
      // Nothing paid stands for nothing built, and then the code must be as the host left it. This
      // relies on a price above 0 in supplies or mc for each order.
      if (paidMc == 0 && paidSupplies == 0) {
        EXPECT_EQ(now.friendlyCode.text(), was.friendlyCode.text());
      }
    } else {
      // Here even the fields that the add-on may write have to stay as they were.
      EXPECT_EQ(zorvik::bytesOf(now), zorvik::bytesOf(was)) << "an unowned planet changed";
      for (int kind = 1; kind <= kBuildingKindCount; ++kind) {
        EXPECT_EQ(tableAfter.count(i, static_cast<BuildingKind>(kind)), 0) << "a building stayed on an unowned planet";
      }
    }
    std::int32_t produced = 0;
    // The flag is read after the turn, so a factory produces in the very turn that builds it.
    if (was.isOwned() && factoriesAfter.flag(was.planetId) > 0) produced = config.roboticFactoryProduces;
    EXPECT_EQ(now.mc, was.mc - paidMc);
    EXPECT_EQ(now.supplies, was.supplies - paidSupplies + produced);
  }
}

void LongRunTest::checkShips(const Bytes& before, const Bytes& after, const Bytes& positionsBefore,
                             const Bytes& positionsAfter) {
  ASSERT_EQ(positionsAfter.size(), positionsBefore.size());
  for (int i = 1; i <= kShipCount; ++i) {
    auto was = recordAt<ShipRecord>(before, kShipsStart, i);
    auto now = recordAt<ShipRecord>(after, kShipsStart, i);
    SCOPED_TRACE("ship record " + std::to_string(i));
    ASSERT_EQ(zorvik::bytesOf(shipWithoutWrittenFields(was)), zorvik::bytesOf(shipWithoutWrittenFields(now)));
    // Position records are 8 bytes long: x at 0, y at 2, the host's own bytes from 4. Ship 3
    // starts at 16.
    auto at = static_cast<std::size_t>(8 * (i - 1));
    EXPECT_TRUE(std::equal(positionsBefore.begin() + static_cast<std::ptrdiff_t>(at + 4),
                           positionsBefore.begin() + static_cast<std::ptrdiff_t>(at + 8),
                           positionsAfter.begin() + static_cast<std::ptrdiff_t>(at + 4)))
        << "the host's bytes 4-7 of a position record changed";
    // A jump is known by its traces: speed from 1 to 0 and 40 fuel gone. A ship that lost any
    // other amount of fuel falls into the else branch and fails there.
    bool jumped = was.speed == 1 && now.speed == 0 && now.fuel == was.fuel - 40;
    if (jumped) {
      ++jumps_;
      EXPECT_EQ(gamekit::int16At(positionsAfter, at), now.positionX);
      EXPECT_EQ(gamekit::int16At(positionsAfter, at + 2), now.positionY);
      EXPECT_GE(now.positionX, 951);
      EXPECT_LE(now.positionX, 3050);
    } else {
      EXPECT_TRUE(std::equal(positionsBefore.begin() + static_cast<std::ptrdiff_t>(at),
                             positionsBefore.begin() + static_cast<std::ptrdiff_t>(at + 4),
                             positionsAfter.begin() + static_cast<std::ptrdiff_t>(at)))
          << "a ship that did not jump moved in SHIPXY.HST";
      EXPECT_EQ(now.positionX, was.positionX);
      EXPECT_EQ(now.fuel, was.fuel);
    }
    // A ship to which the host had already given order 10 is not a new cloaking.
    if (was.orderCode != 10 && now.orderCode == 10) ++cloakStarts_;
  }
}

// Every entry's text starts where the one before it ended; the messages that
// were there before the turn are untouched.
void LongRunTest::checkOutbox(const Bytes& indexBefore, const Bytes& textsBefore) {
  Bytes index = bytesOf("MESSPNT.TMP");
  Bytes texts = bytesOf("MESS.TMP");
  if (index.empty()) return;
  std::int16_t count = gamekit::int16At(index, 0);
  // A count of two bytes, then 8 bytes per message: two messages make 18.
  ASSERT_EQ(index.size(), 2u + 8u * static_cast<std::size_t>(count));
  std::int64_t expectedStart = 1;
  for (std::int16_t n = 1; n <= count; ++n) {
    std::size_t entry = 2 + 8 * static_cast<std::size_t>(n - 1);
    std::int16_t recipient = gamekit::int16At(index, entry);
    // The low half has to be read as unsigned. A start of 40000 is stored as -25536, and its sign
    // would otherwise fill the upper bits.
    std::int64_t start = static_cast<std::uint16_t>(gamekit::int16At(index, entry + 2)) |
                         (static_cast<std::int64_t>(gamekit::int16At(index, entry + 4)) << 16);
    std::int16_t length = gamekit::int16At(index, entry + 6);
    ASSERT_EQ(start, expectedStart) << "entry " << n;
    ASSERT_GE(recipient, 1);
    ASSERT_LE(recipient, 11);
    ASSERT_GE(length, 8);
    expectedStart = start + length;
  }
  // Starts count from 1, so the last text ends at expectedStart - 1. The text file may be longer
  // than that, but not shorter.
  ASSERT_GE(static_cast<std::int64_t>(texts.size()), expectedStart - 1);
  ASSERT_GE(index.size(), indexBefore.size());
  // The first two bytes are the count, which grows with new messages, so they are skipped. After a
  // delivery the old index is empty, and the min keeps the iterator from passing its end.
  EXPECT_TRUE(std::equal(indexBefore.begin() + std::min<std::ptrdiff_t>(2, std::ssize(indexBefore)), indexBefore.end(),
                         index.begin() + std::min<std::ptrdiff_t>(2, std::ssize(indexBefore))));
  EXPECT_TRUE(std::equal(textsBefore.begin(), textsBefore.end(), texts.begin()));
  for (const gamekit::OutboxMessage& message : outbox()) {
    std::string kind = message.kindTag();
    EXPECT_TRUE(message.text.starts_with("(-") && (kind == "ps" || kind == "g0" || kind == "s0")) << message.text;
  }
}

void LongRunTest::checkLog(int turn, const Bytes& before) {
  Bytes log = bytesOf("ZORVIK.LOG");
  ASSERT_GT(log.size(), before.size());
  ASSERT_TRUE(std::equal(before.begin(), before.end(), log.begin())) << "the log's earlier entries changed";
  std::string entry(log.begin() + std::ssize(before), log.end());
  char date[16];
  CalendarDate day = dateOfTurn(turn);
  std::snprintf(date, sizeof date, "%02d-%02d-%04d", day.month, day.day, day.year);
  std::string head = " " + std::string(47, '*') + "\r\r\n " + date + "   ";
  ASSERT_TRUE(entry.starts_with(head)) << entry;
  ASSERT_TRUE(entry.ends_with("\r\n"));
  // Takes off the head and the last two bytes. Another entry behind this one would leave a line
  // end inside, because the star line ends in one too.
  std::string line = entry.substr(head.size(), entry.size() - head.size() - 2);
  EXPECT_EQ(line.find("\r\n"), std::string::npos) << "more than one entry: " << entry;
  EXPECT_NE(line.find(" actions |  all ok!"), std::string::npos) << line;
}

void LongRunTest::checkTurn(const DirectoryBytes& before, const std::string& shown) {
  DirectoryBytes after = snapshotOfBoth(gameDirectory, currentDirectory);
  ASSERT_EQ(shown.find("Error nr."), std::string::npos) << shown << diagnostics.text();
  EXPECT_FALSE(after.contains("game/ZORVIK.JNL"));
  EXPECT_FALSE(after.contains("game/ZORVIK.JN~"));
  EXPECT_EQ(fileOf(after, "ZORVIK.DAT").size(), 6000u);
  EXPECT_EQ(fileOf(after, "ZORVIK2.DAT").size(), 1000u);
  EXPECT_EQ(fileOf(after, "ZORVIK.CFG"), fileOf(before, "ZORVIK.CFG"));
  EXPECT_EQ(fileOf(after, "HULLSPEC.DAT"), fileOf(before, "HULLSPEC.DAT"));
  for (const char* name : {"PDATA.HST", "SHIP.HST", "SHIPXY.HST", "HULLSPEC.DAT", "SCD.HST", "CLOAKC.HST",
                           "MESSPNT.TMP", "MESS.TMP"}) {
    EXPECT_GE(fileOf(after, name).size(), fileOf(before, name).size()) << name << " shrank";
  }

  Bytes planetsBefore = fileOf(before, "PDATA.HST");
  Bytes planetsAfter = fileOf(after, "PDATA.HST");
  // Has to hold before the comparisons below, which walk both files by the length of the old one.
  ASSERT_EQ(planetsAfter.size(), planetsBefore.size());
  EXPECT_TRUE(std::equal(planetsBefore.begin(), planetsBefore.begin() + kPlanetsStart, planetsAfter.begin()));
  EXPECT_TRUE(std::equal(planetsBefore.begin() + kPlanetsEnd, planetsBefore.end(), planetsAfter.begin() + kPlanetsEnd));
  Bytes shipsBefore = fileOf(before, "SHIP.HST");
  Bytes shipsAfter = fileOf(after, "SHIP.HST");
  ASSERT_EQ(shipsAfter.size(), shipsBefore.size());
  EXPECT_TRUE(std::equal(shipsBefore.begin(), shipsBefore.begin() + kShipsStart, shipsAfter.begin()));
  EXPECT_TRUE(std::equal(shipsBefore.begin() + kShipsEnd, shipsBefore.end(), shipsAfter.begin() + kShipsEnd));
}

TEST_F(LongRunTest, EveryTurnOfALongGameKeepsTheRulesAndTheHostsBytes) {
  setUpGame();
  auto started = std::chrono::steady_clock::now();
  for (int turn = 1; turn <= kTurns; ++turn) {
    SCOPED_TRACE("turn " + std::to_string(turn));
    changeAsTheHost(turn);
    // Between the host's changes and the run, so that a difference found later is the add-on's
    // doing.
    DirectoryBytes before = snapshotOfBoth(gameDirectory, currentDirectory);
    BuildingTable tableBefore = gamekit::readBuildingTable(pathOf("ZORVIK.DAT"));
    std::string shown = runTurn();
    checkTurn(before, shown);
    checkPlanets(fileOf(before, "PDATA.HST"), bytesOf("PDATA.HST"), tableBefore,
                 gamekit::readBuildingTable(pathOf("ZORVIK.DAT")), gamekit::readFactoryTable(pathOf("ZORVIK2.DAT")));
    checkShips(fileOf(before, "SHIP.HST"), bytesOf("SHIP.HST"), fileOf(before, "SHIPXY.HST"), bytesOf("SHIPXY.HST"));
    checkOutbox(fileOf(before, "MESSPNT.TMP"), fileOf(before, "MESS.TMP"));
    checkLog(turn, fileOf(before, "ZORVIK.LOG"));
    Bytes marks = bytesOf("CLOAKC.HST");
    Bytes marksBefore = fileOf(before, "CLOAKC.HST");
    // Marks are two bytes each, and the + 1 leaves out an odd last byte. The turn may keep a mark
    // or set it to 1.
    for (std::size_t at = 0; at + 1 < marksBefore.size(); at += 2) {
      std::int16_t mark = gamekit::int16At(marks, at);
      EXPECT_TRUE(mark == gamekit::int16At(marksBefore, at) || mark == 1) << "a cloak mark other than 1 at " << at;
    }
    // A failed ASSERT leaves only the check method it stands in, so the loop has to stop itself.
    // Later turns would build on the faulty files and fail for the same reason.
    if (HasFatalFailure() || HasFailure()) break;
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // A game in which nothing happens would prove little.
  EXPECT_GT(constructions_, kTurns);
  EXPECT_GT(jumps_, kTurns / 20);
  EXPECT_GT(cloakStarts_, kTurns / 20);
  std::printf("long run: %d turns in %.1f s; %d buildings, %d jumps, %d cloakings started\n", kTurns, seconds,
              constructions_, jumps_, cloakStarts_);
}

}  // namespace
}  // namespace zorvik::testing
