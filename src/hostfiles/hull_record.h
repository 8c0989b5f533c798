#pragma once

#include <cstddef>

#include "hostfiles/little_endian.h"

namespace zorvik {

// One record of HULLSPEC.DAT; record h describes hull number h.
struct HullRecord {
  HostBytes<52> host0;         ///< 0 … 51
  Int16LE hullFreighterTestA;  ///< 52
  Int16LE hullFreighterTestB;  ///< 54
  Int16LE hullFreighterTestC;  ///< 56
  HostBytes<2> host58;         ///< 58 … 59
};
static_assert(sizeof(HullRecord) == 60);
static_assert(offsetof(HullRecord, hullFreighterTestA) == 52);

}  // namespace zorvik
