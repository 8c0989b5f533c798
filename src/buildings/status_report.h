#pragma once

#include <string>

#include "buildings/planet_buildings.h"
#include "state/run_context.h"

namespace zorvik {

// Answers "sts" (this planet) and "STS" (every planet of the player) with one
// report per planet that has a building or a robotic factory.
void sendStatusReports(RunContext& run);

std::string statusReportText(std::int16_t planetId, const PlanetBuildings& buildings);

}  // namespace zorvik
