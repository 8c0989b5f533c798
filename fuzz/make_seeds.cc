// Writes the seed corpus of both fuzz targets: games of the test suite's
// builder with the orders, damaged files and outboxes that the tests use, and
// the journals that a busy turn leaves when it is cut off at many points.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "fuzz_place.h"
#include "gamekit/game_builder.h"
#include "hostfiles/little_endian.h"
#include "platform/native_process.h"
#include "platform/testing/captured_console.h"
#include "platform/testing/crashing_system_calls.h"
#include "platform/testing/fixed_clock.h"
#include "platform/testing/scripted_random.h"
#include "run/run_driver.h"
#include "journal/change_journal.h"
#include "journal/journal_reader.h"
#include "support/busy_game.h"

namespace zorvik::fuzz {
namespace {

using testing::CrashingSystemCalls;

int written = 0;

void writeSeed(const std::string& directory, const std::string& name, const Bytes& bytes) {
  gamekit::writeBytes(directory + "/" + name, bytes);
  ++written;
}

template <typename Record>
Bytes recordBytes(const Record& record) {
  auto raw = zorvik::bytesOf(record);
  return Bytes(raw.begin(), raw.end());
}

std::size_t planetOffset(int record) { return 2 + 85 * static_cast<std::size_t>(record - 1); }
std::size_t shipOffset(int record) { return 2 + 107 * static_cast<std::size_t>(record - 1); }

// Every order and request on the plain game, one planet each, with the
// ships that cloak and jump.
Bytes ordersSeed() {
  gamekit::GameBuilder game("unused/");
  TurnInputWriter seed(Base::plain, false);
  const char* codes[] = {"bst", "btp", "bmr", "bns", "brf", "bnu", "bfp", "sts", "STS", "con", "noc", "cst"};
  int record = 10;
  for (const char* code : codes) {
    PlanetRecord& planet = game.planet(record);
    planet.owner = static_cast<std::int16_t>(1 + record % 11);
    planet.friendlyCode.set(code);
    planet.supplies = 3000;
    planet.mc = 3000;
    planet.natives = record % 2 == 0 ? 5000 : 0;
    planet.colonists = 99000;
    seed.patch(kPlanets, planetOffset(record), recordBytes(planet));
    ++record;
  }
  ShipRecord& freighter = game.ship(7);
  freighter.owner = 3;
  freighter.friendlyCode.set("CLK");
  freighter.hullNumber = 2;
  freighter.fuel = 10;
  seed.patch(kShips, shipOffset(7), recordBytes(freighter));
  ShipRecord& jumper = game.ship(9);
  jumper.owner = 6;
  jumper.hullNumber = 5;
  jumper.speed = 1;
  jumper.fuel = 40;
  jumper.courseX = 1500;
  seed.patch(kShips, shipOffset(9), recordBytes(jumper));
  // Buildings in every counter of record 10 (values in and out of range).
  std::int16_t counts[] = {1, 1, 4, 1, 1, 120};
  Bytes row;
  for (std::int16_t count : counts) {
    Bytes value = recordBytes(Int16LE(count));
    row.insert(row.end(), value.begin(), value.end());
  }
  seed.patch(kBuildings, 12 * 9, row);
  return seed.result();
}

// The busy game with one of its files damaged as the tests damage them.
std::vector<std::pair<std::string, Bytes>> damagedSeeds() {
  std::vector<std::pair<std::string, Bytes>> seeds;
  auto add = [&](const std::string& name, auto change) {
    TurnInputWriter seed(Base::busy, false);
    change(seed);
    seeds.emplace_back(name, seed.result());
  };
  add("data-5999", [](TurnInputWriter& s) { s.resize(kBuildings, 5999); });
  add("data-2", [](TurnInputWriter& s) { s.resize(kBuildings, 2); });
  add("data-missing", [](TurnInputWriter& s) { s.remove(kBuildings); });
  add("config-52", [](TurnInputWriter& s) { s.resize(kConfig, 52); });
  add("config-missing", [](TurnInputWriter& s) { s.remove(kConfig); });
  add("factories-400", [](TurnInputWriter& s) { s.resize(kFactories, 400); });
  add("no-hulls", [](TurnInputWriter& s) { s.remove(kHulls); });
  add("current-hulls-199", [](TurnInputWriter& s) { s.replace(kCurrentHulls, Bytes(199, 0)); });
  add("current-hulls-200", [](TurnInputWriter& s) { s.replace(kCurrentHulls, Bytes(200, 0)); });
  add("outbox-count-minus-one", [](TurnInputWriter& s) { s.patch(kOutboxIndex, 0, Bytes{0xff, 0xff}); });
  // The next message would start near 2 GB: past the fuzzer's file limit.
  add("outbox-far-start", [](TurnInputWriter& s) { s.patch(kOutboxIndex, 12, Bytes{0x00, 0x00, 0xff, 0x7f}); });
  add("planets-short", [](TurnInputWriter& s) { s.resize(kPlanets, 40000); });
  add("planets-missing", [](TurnInputWriter& s) { s.remove(kPlanets); });
  add("ships-missing", [](TurnInputWriter& s) { s.remove(kShips); });
  add("bad-values", [](TurnInputWriter& s) { s.patch(kBuildings, 0, Bytes{150, 0, 0xff, 0xff, 100, 0}); });
  add("stale-unfinished-journal", [](TurnInputWriter& s) { s.replace(kUnfinishedJournal, Bytes(40, 0x5a)); });
  add("data-bad-kept", [](TurnInputWriter& s) {
    s.resize(kBuildings, 5999);
    s.replace(kBadData, Bytes(6001, 7));
  });
  for (bool directories : {false, true}) {
    TurnInputWriter seed(Base::busy, false, true, directories);
    seed.resize(kBuildings, 5999);
    seeds.emplace_back(directories ? "data-bad-backups-some-directories" : "data-bad-every-backup-taken", seed.result());
  }
  return seeds;
}

struct Crash {
  GameFiles left;
  journal::JournalContents contents;
  Bytes journalBytes;
};

// The busy turn on a fresh copy of the busy game, through calls.
void playBusyTurn(const FuzzPlace& place, CrashingSystemCalls& calls) {
  writeGame(place, baseGame(Base::busy));
  calls.setCurrentDirectory(place.current);
  testing::CapturedConsole screen, said;
  testing::FixedClock clock;
  testing::ScriptedRandom draws;
  draws.draws.assign(std::begin(testing::kBusyDraws), std::end(testing::kBusyDraws));
  PlatformServices services{calls, screen, said, clock, draws};
  runTurn(services, place.game);
}

std::size_t busyTurnCalls(const FuzzPlace& place) {
  CrashingSystemCalls counting(SIZE_MAX, CrashingSystemCalls::Mode::stopDead);
  playBusyTurn(place, counting);
  return counting.callsMade();
}

// The busy turn cut off after call k: the files it leaves.
std::optional<Crash> crashAfter(const FuzzPlace& place, std::size_t k, CrashingSystemCalls::Mode mode) {
  CrashingSystemCalls crashing(k, mode);
  playBusyTurn(place, crashing);
  std::string journalPath = place.game + std::string(ChangeJournal::kName);
  if (!gamekit::fileExists(journalPath)) return std::nullopt;

  Crash crash;
  for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
    const std::string& directory = slot == kCurrentHulls ? place.current : place.game;
    std::string path = directory + std::string(kSlotNames[slot]);
    if (gamekit::fileExists(path)) crash.left.files[slot] = gamekit::readBytes(path);
  }
  crash.journalBytes = *crash.left.files[kJournal];
  std::unique_ptr<SystemCalls> system = native::systemCalls();
  FileSystem files(*system);
  std::optional<File> journalFile = files.openEntry(place.game, std::string(ChangeJournal::kName), false);
  crash.contents = journal::readJournal(*journalFile);
  journalFile->close();
  return crash;
}

std::span<const std::uint8_t> dataOf(const Crash& crash, const journal::Entry& entry) {
  return std::span(crash.journalBytes).subspan(static_cast<std::size_t>(entry.dataAt),
                                               static_cast<std::size_t>(entry.dataLength));
}

// The crashed game as a fuzz_turn input: the busy game, the changes the
// crash left in its files, and the journal entry by entry.
Bytes turnSeedOf(const Crash& crash) {
  const GameFiles& busy = baseGame(Base::busy);
  TurnInputWriter seed(Base::busy, false);
  for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
    if (slot == kJournal) continue;
    const std::optional<Bytes>& was = busy.files[slot];
    const std::optional<Bytes>& now = crash.left.files[slot];
    if (!now) {
      if (was) seed.remove(static_cast<Slot>(slot));
    } else {
      seed.patchDifferences(static_cast<Slot>(slot), was.value_or(Bytes{}), *now);
      if (!was && now->empty()) seed.resize(static_cast<Slot>(slot), 0);
    }
  }
  for (const journal::Entry& entry : crash.contents.entries) seed.journalEntry(kJournal, entry, dataOf(crash, entry));
  return seed.result();
}

Bytes journalSeedOf(const Crash& crash) {
  ByteWriter seed;
  seed.u8(0);
  for (const journal::Entry& entry : crash.contents.entries) {
    seed.u8(0);
    writeJournalEntry(seed, entry, dataOf(crash, entry));
  }
  return seed.result();
}

// The journal as its bytes, up to the entry that names the current
// directory: that one holds the path of this program's place, which the
// fuzzer's is not.
Bytes rawJournalSeedOf(const Crash& crash) {
  Bytes journalBytes;
  for (const journal::Entry& entry : crash.contents.entries) {
    if (entry.kind == journal::Kind::currentDirectory || entry.place == journal::Place::current) break;
    appendToJournal(journalBytes, journal::encodeEntry(entry, dataOf(crash, entry)));
  }
  Bytes seed{1};
  seed.insert(seed.end(), journalBytes.begin(), journalBytes.end());
  return seed;
}

}  // namespace
}  // namespace zorvik::fuzz

int main(int argc, char** argv) {
  using namespace zorvik::fuzz;
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s TURN-SEED-DIRECTORY JOURNAL-SEED-DIRECTORY\n", argv[0]);
    return 2;
  }
  std::string turnSeeds = argv[1];
  std::string journalSeeds = argv[2];
  std::filesystem::create_directories(turnSeeds);
  std::filesystem::create_directories(journalSeeds);

  writeSeed(turnSeeds, "busy", TurnInputWriter(Base::busy, false).result());
  writeSeed(turnSeeds, "busy-lower-case", TurnInputWriter(Base::busy, true).result());
  writeSeed(turnSeeds, "plain", TurnInputWriter(Base::plain, false).result());
  writeSeed(turnSeeds, "bare", TurnInputWriter(Base::bare, false).result());
  writeSeed(turnSeeds, "orders", ordersSeed());
  for (const auto& [name, bytes] : damagedSeeds()) writeSeed(turnSeeds, name, bytes);

  const FuzzPlace& place = fuzzPlace();
  std::size_t calls = busyTurnCalls(place);
  constexpr std::size_t kCrashPoints = 16;
  for (std::size_t point = 1; point <= kCrashPoints; ++point) {
    std::size_t k = calls * point / (kCrashPoints + 1);
    auto mode = point % 2 == 0 ? CrashingSystemCalls::Mode::tearUnsynced : CrashingSystemCalls::Mode::stopDead;
    std::optional<Crash> crash = crashAfter(place, k, mode);
    if (!crash) continue;
    std::string name = "crash-after-" + std::to_string(k);
    Bytes turnSeed = turnSeedOf(*crash);
    // Seeds stay within the fuzzers' longest input.
    if (turnSeed.size() <= 131072) writeSeed(turnSeeds, name, turnSeed);
    writeSeed(journalSeeds, name, journalSeedOf(*crash));
    if (point % 4 == 0) writeSeed(journalSeeds, name + "-raw", rawJournalSeedOf(*crash));
  }
  std::printf("make_fuzz_seeds: %d seeds (the busy turn makes %zu calls)\n", written, calls);
  return 0;
}
