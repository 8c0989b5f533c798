#pragma once

#include <cstddef>

#include "hostfiles/little_endian.h"

namespace zorvik {

// One record of SHIP.HST as the host lays it out. Only the named fields mean
// something to this program; the host's bytes travel unchanged.
struct ShipRecord {
  Int16LE shipId;             ///< 0: id of the messages about the ship
  Int16LE owner;              ///< 2
  FriendlyCode friendlyCode;  ///< 4
  Int16LE speed;              ///< 7
  Int16LE courseX;            ///< 9
  Int16LE courseY;            ///< 11
  Int16LE positionX;          ///< 13
  Int16LE positionY;          ///< 15
  HostBytes<2> host17;        ///< 17 … 18
  Int16LE hullNumber;         ///< 19: key of HULLSPEC.DAT
  HostBytes<2> host21;        ///< 21 … 22
  Int16LE freighterTestA;     ///< 23
  Int16LE freighterTestB;     ///< 25
  HostBytes<4> host27;        ///< 27 … 30
  Int16LE freighterTestC;     ///< 31
  Int16LE orderCode;          ///< 33: 10 is the cloaking order
  HostBytes<4> host35;        ///< 35 … 38
  Int16LE cloakLevel;         ///< 39
  HostBytes<24> host41;       ///< 41 … 64
  Int16LE fuel;               ///< 65
  HostBytes<40> host67;       ///< 67 … 106
};
static_assert(sizeof(ShipRecord) == 107);
static_assert(offsetof(ShipRecord, hullNumber) == 19);
static_assert(offsetof(ShipRecord, freighterTestC) == 31);
static_assert(offsetof(ShipRecord, cloakLevel) == 39);
static_assert(offsetof(ShipRecord, fuel) == 65);

}  // namespace zorvik
