#include "hostfiles/ship_position.h"

#include <stdexcept>
#include <string>

#include "hostfiles/little_endian.h"

namespace zorvik {

namespace {

struct ShipPosition {
  Int16LE x;
  Int16LE y;
};
static_assert(sizeof(ShipPosition) == 4);

}  // namespace

void writeShipPosition(RunContext& run, int shipIndex, std::int16_t x, std::int16_t y) {
  if (shipIndex < 1 || shipIndex > 500) {
    throw std::out_of_range("SHIPXY.HST has no record " + std::to_string(shipIndex));
  }
  File file = run.files.open(run.gameDirectory, "SHIPXY.HST");
  file.write(std::int64_t{8} * (shipIndex - 1), bytesOf(ShipPosition{x, y}));
  file.close();
}

}  // namespace zorvik
