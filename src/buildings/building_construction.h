#pragma once

#include <array>
#include <string_view>

#include "state/run_context.h"

namespace zorvik {

// Carries out the building orders that players set as friendly codes on their
// planets, where the planet may take the building and can pay for it.
void constructBuildings(RunContext& run);

// The codes that a carried-out order leaves on its planet, in the order in
// which the orders are tested: a planet holding one has had a building.
std::array<std::string_view, 7> confirmationCodes();

}  // namespace zorvik
