#pragma once

#include <cstdint>

#include "hostfiles/ship_record.h"

namespace zorvik::testing {

// A Birdmen freighter that starts cloaking in the next turn, with freighter
// cloaking on: "clk", fuel, every test field 0.
inline void placeCloakingFreighter(ShipRecord& ship, std::int16_t hullNumber) {
  ship.owner = 3;
  ship.friendlyCode.set("clk");
  ship.hullNumber = hullNumber;
  ship.fuel = 1;
}

// A ship of hullNumber under way at speed 1, which jumps in the next turn
// when its hull is the configured one.
inline void placeJumpingShip(ShipRecord& ship, std::int16_t owner, std::int16_t hullNumber) {
  ship.owner = owner;
  ship.hullNumber = hullNumber;
  ship.speed = 1;
  ship.fuel = 100;
  ship.courseX = 1500;
}

}  // namespace zorvik::testing
