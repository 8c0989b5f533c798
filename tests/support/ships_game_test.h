#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "gamekit/game_builder.h"
#include "hostfiles/little_endian.h"
#include "support/game_test.h"

namespace zorvik::testing {

// A game directory for the ship rules, with what those tests read back: ship
// records, the 16-bit entries of the per-ship files, and which files a run
// touched.
class ShipsGameTest : public GameTest {
 protected:
  ShipRecord shipOnDisk(int shipIndex) const {
    commit();
    return gamekit::readShips(pathOf("SHIP.HST"))[static_cast<std::size_t>(shipIndex - 1)];
  }

  // Entry shipIndex of a file of 2-byte entries (SCD.HST, CLOAKC.HST); 0 where
  // the file holds no bytes.
  std::int16_t entryOf(const std::string& name, int shipIndex) const {
    Bytes bytes = bytesOf(name);
    auto offset = static_cast<std::size_t>(2 * (shipIndex - 1));
    return offset + 2 <= bytes.size() ? gamekit::int16At(bytes, offset) : std::int16_t{0};
  }

  // Calls of operation on files of this name (last path component) so far.
  int callsOn(Operation operation, const std::string& name) const {
    auto names = system.touched(operation);
    return static_cast<int>(std::count(names.begin(), names.end(), name));
  }

  // Puts what the last run left in SHIP.HST into the builder, so that a test
  // can play the owner's changes for the next run on top of it.
  void takeShipsFromDisk() {
    commit();
    auto ships = gamekit::readShips(pathOf("SHIP.HST"));
    for (int i = 1; i <= kShipCount; ++i) game.ship(i) = ships[static_cast<std::size_t>(i - 1)];
  }

  // The second log line of a run on the fixed clock's date.
  static std::string logLine(int actions, const std::string& status = " all ok!") {
    return " 12-21-2024    " + std::to_string(actions) + "  actions | " + status;
  }
};

inline std::array<std::uint8_t, sizeof(ShipRecord)> rawBytes(const ShipRecord& ship) { return bytesOf(ship); }

// SHIP.HST bytes with record shipIndex replaced by ship.
inline Bytes withShip(Bytes file, int shipIndex, const ShipRecord& ship) {
  auto raw = rawBytes(ship);
  std::copy(raw.begin(), raw.end(), file.begin() + 2 + 107 * (shipIndex - 1));
  return file;
}

}  // namespace zorvik::testing
