#include "buildings/unowned_planet_reset.h"

#include "hostfiles/planet_file.h"

namespace zorvik {

void resetUnownedPlanets(RunContext& run) {
  forEachPlanet(run.game, PlanetWriteBack::none, [&](int recordIndex, PlanetRecord& planet) {
    if (planet.isOwned()) return;
    run.buildings.clearRow(recordIndex);
    run.factories.setFlag(planet.planetId, 0);
  });
}

}  // namespace zorvik
