#include "hostfiles/ship_position.h"

#include <stdexcept>
#include <string>

#include "hostfiles/game_limits.h"
#include "hostfiles/little_endian.h"

namespace zorvik {

namespace {

struct ShipPosition {
  Int16LE x;
  Int16LE y;
};
static_assert(sizeof(ShipPosition) == 4);

constexpr std::int64_t kPositionRecordSize = 8;

}  // namespace

void writeShipPosition(const Folder& game, int shipIndex, std::int16_t x, std::int16_t y) {
  if (shipIndex < 1 || shipIndex > kShipCount) {
    throw std::out_of_range("SHIPXY.HST has no record " + std::to_string(shipIndex));
  }
  File file = game.open("SHIPXY.HST");
  file.write(kPositionRecordSize * (shipIndex - 1), bytesOf(ShipPosition{x, y}));
  file.close();
}

}  // namespace zorvik
