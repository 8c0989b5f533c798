#pragma once

#include <cstdint>
#include <string>

#include "state/building_catalogue.h"
#include "state/run_context.h"

namespace zorvik {

// Carries out the building orders that players set as friendly codes on their
// planets, where the planet may take the building and can pay for it.
void constructBuildings(RunContext& run);

// The message that tells the owner of planetId that building stands.
std::string constructionText(std::int16_t planetId, const BuildingSpec& building);

}  // namespace zorvik
