#pragma once

#include <cstddef>

#include "hostfiles/little_endian.h"

namespace zorvik {

// One record of PDATA.HST as the host lays it out. Only the named fields mean
// something to this program; the host's bytes travel unchanged.
struct PlanetRecord {
  Int16LE owner;              ///< 0: owning player; 1 … 11 is a player, anything else unowned
  Int16LE planetId;           ///< 2: shown to players, message id, key of the factory table
  FriendlyCode friendlyCode;  ///< 4
  HostBytes<22> host7;        ///< 7 … 28
  Int32LE colonists;          ///< 29
  Int32LE supplies;           ///< 33
  Int32LE mc;                 ///< 37: money
  HostBytes<16> host41;       ///< 41 … 56
  Int16LE miningRates[4];     ///< 57, 59, 61, 63
  HostBytes<4> host65;        ///< 65 … 68
  Int16LE colonistHappiness;  ///< 69
  Int16LE nativeHappiness;    ///< 71
  Int16LE nativeLevel;        ///< 73
  Int32LE natives;            ///< 75: above 0 means natives live here
  HostBytes<6> host79;        ///< 79 … 84

  // Owned by a player: 0 < owner < 12. Every phase uses exactly this test.
  bool isOwned() const { return owner > 0 && owner < 12; }
};
static_assert(sizeof(PlanetRecord) == 85);
static_assert(offsetof(PlanetRecord, colonists) == 29);
static_assert(offsetof(PlanetRecord, miningRates) == 57);
static_assert(offsetof(PlanetRecord, colonistHappiness) == 69);
static_assert(offsetof(PlanetRecord, natives) == 75);

}  // namespace zorvik
