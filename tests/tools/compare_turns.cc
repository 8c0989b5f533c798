// Compares the game directories that two builds left after one turn on the
// same game: the same names, and every file byte for byte, except what the
// turn takes from the clock: the date of each log entry and the positions of
// the ships of the jumping hull.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "gamekit/game_builder.h"
#include "hostfiles/ship_record.h"
#include "platform/byte_text.h"
#include "state/addon_config.h"

namespace gamekit = zorvik::gamekit;

namespace {

constexpr std::size_t kShipFileLead = 2;
constexpr std::size_t kPositionRecordSize = 8;
constexpr std::size_t kDateLength = 10;

std::vector<std::string> namesIn(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

void mask(gamekit::Bytes& bytes, std::size_t from, std::size_t count) {
  for (std::size_t k = from; k < from + count && k < bytes.size(); ++k) bytes[k] = 0;
}

// The date stands after the blank that opens the second line of an entry,
// and the first line ends in CR CR LF.
void maskLogDates(gamekit::Bytes& log) {
  const gamekit::Bytes end{'\r', '\r', '\n'};
  for (auto at = std::search(log.begin(), log.end(), end.begin(), end.end()); at != log.end();
       at = std::search(at + 1, log.end(), end.begin(), end.end())) {
    mask(log, static_cast<std::size_t>(at - log.begin()) + end.size() + 1, kDateLength);
  }
}

// Ship numbers (from 1) of the hull that jumps, as the expected game has them.
// The files are found in the game's letter case.
std::vector<std::size_t> jumpingShips(const std::string& directory) {
  gamekit::Bytes config = gamekit::readBytes(gamekit::findIgnoringCase(directory + "/", "ZORVIK.CFG"));
  std::int16_t hull = gamekit::int16At(config, offsetof(zorvik::AddonConfig, randomJumpHull));
  std::vector<std::size_t> ships;
  auto records = gamekit::readShips(gamekit::findIgnoringCase(directory + "/", "SHIP.HST"));
  for (std::size_t k = 0; k < records.size(); ++k) {
    if (hull > 0 && records[k].hullNumber == hull) ships.push_back(k + 1);
  }
  return ships;
}

gamekit::Bytes masked(const std::string& entry, gamekit::Bytes bytes, const std::vector<std::size_t>& jumpers) {
  std::string name = zorvik::asciiUppered(entry);
  if (name == "ZORVIK.LOG") maskLogDates(bytes);
  for (std::size_t ship : jumpers) {
    if (name == "SHIP.HST") {
      mask(bytes, kShipFileLead + (ship - 1) * sizeof(zorvik::ShipRecord) + offsetof(zorvik::ShipRecord, positionX), 4);
    }
    if (name == "SHIPXY.HST") mask(bytes, (ship - 1) * kPositionRecordSize, 4);
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s EXPECTED-GAME FOUND-GAME\n", argv[0]);
    return 2;
  }
  std::string expected = argv[1];
  std::string found = argv[2];
  std::vector<std::string> names = namesIn(expected);
  if (namesIn(found) != names) {
    std::fprintf(stderr, "compare_turns: %s and %s hold different files\n", expected.c_str(), found.c_str());
    return 1;
  }
  std::vector<std::size_t> jumpers = jumpingShips(expected);
  int differing = 0;
  for (const std::string& name : names) {
    gamekit::Bytes want = masked(name, gamekit::readBytes(expected + "/" + name), jumpers);
    gamekit::Bytes got = masked(name, gamekit::readBytes(found + "/" + name), jumpers);
    if (want == got) continue;
    auto [at, ignored] = std::mismatch(want.begin(), want.end(), got.begin(), got.end());
    std::fprintf(stderr, "compare_turns: %s differs (%zu and %zu bytes, first at byte %td)\n", name.c_str(),
                 want.size(), got.size(), at - want.begin());
    ++differing;
  }
  if (differing > 0) return 1;
  std::printf("compare_turns: %zu files alike (log dates and the positions of %zu jumping ships aside)\n",
              names.size(), jumpers.size());
  return 0;
}
