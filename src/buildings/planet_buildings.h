#pragma once

#include <array>
#include <cstdint>

#include "state/run_context.h"

namespace zorvik {

// What stands on one planet, as the status report and the effects see it.
struct PlanetBuildings {
  std::array<std::int16_t, kBuildingKindCount + 1> counts{};  // by BuildingKind; [0] unused
  bool hasFactory = false;

  std::int16_t count(BuildingKind kind) const { return counts[static_cast<std::size_t>(kind)]; }
  bool any() const;
};

// The buildings of the planet at recordIndex: table entries above 0, and the
// factory flag of its planetId.
PlanetBuildings buildingsOf(const RunContext& run, int recordIndex, std::int16_t planetId);

}  // namespace zorvik
