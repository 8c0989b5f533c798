#include "buildings/planet_buildings.h"

namespace zorvik {

bool PlanetBuildings::any() const {
  for (std::int16_t count : counts) {
    if (count > 0) return true;
  }
  return hasFactory;
}

PlanetBuildings buildingsOf(const RunContext& run, int recordIndex, std::int16_t planetId) {
  PlanetBuildings buildings;
  for (int kind = 1; kind <= kBuildingKindCount; ++kind) {
    std::int16_t entry = run.buildings.count(recordIndex, static_cast<BuildingKind>(kind));
    buildings.counts[static_cast<std::size_t>(kind)] = entry > 0 ? entry : std::int16_t{0};
  }
  buildings.hasFactory = run.factories.flag(planetId) > 0;
  return buildings;
}

}  // namespace zorvik
