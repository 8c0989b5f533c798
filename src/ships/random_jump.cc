#include "ships/random_jump.h"

#include "hostfiles/message_outbox.h"
#include "hostfiles/ship_file.h"
#include "hostfiles/ship_position.h"
#include "platform/byte_text.h"
#include "ships/random_integer.h"

namespace zorvik {

namespace {


bool jumps(const ShipRecord& ship, std::int16_t hull) {
  bool underway = ship.positionX != ship.courseX || ship.positionY != ship.courseY;
  return ship.speed == kJumpSpeed && ship.fuel >= kJumpFuel && ship.hullNumber == hull && underway;
}

std::int16_t randomCoordinate(RunContext& run) {
  return static_cast<std::int16_t>(randomInteger(run, kJumpCoordinateRange) + kJumpCoordinateOffset);
}

}  // namespace

void randomJump(RunContext& run) {
  forEachShip(run.game, [&](int shipIndex, ShipRecord& ship) {
    if (!jumps(ship, run.config.randomJumpHull)) return ShipWriteBack::skip;
    ship.fuel = static_cast<std::int16_t>(ship.fuel - kJumpFuel);
    ship.positionX = randomCoordinate(run);
    ship.positionY = randomCoordinate(run);
    writeShipPosition(run.game, shipIndex, ship.positionX, ship.positionY);
    ship.courseX = 0;
    ship.courseY = 0;
    ship.speed = 0;
    sendPlayerMessage(run.outbox, ship.owner, "s0", ship.shipId, std::string(kRandomJumpHeading) + kCR + kCR);
    return ShipWriteBack::write;
  });
}

}  // namespace zorvik
