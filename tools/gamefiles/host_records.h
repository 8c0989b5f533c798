#pragma once

#include <string>
#include <vector>

#include "gamefiles/game_reader.h"
#include "hostfiles/planet_record.h"
#include "hostfiles/ship_record.h"

namespace zorvik::tools {

// The 500 planet records of PDATA.HST ([0] is record 1). The file must be
// there and hold them all, as a turn demands; otherwise a ToolFailure.
std::vector<PlanetRecord> readPlanets(GameReader& game);

// The 500 ship records of SHIP.HST, zeros where the file ends early or is
// missing, as a turn reads them.
std::vector<ShipRecord> readShips(GameReader& game);

// "record 12 (planet 12)": how the tools name a planet record.
std::string planetName(int recordIndex, const PlanetRecord& planet);

}  // namespace zorvik::tools
