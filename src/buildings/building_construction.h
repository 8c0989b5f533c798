#pragma once

#include "state/run_context.h"

namespace zorvik {

// Carries out the building orders that players set as friendly codes on their
// planets, where the planet may take the building and can pay for it.
void constructBuildings(RunContext& run);

}  // namespace zorvik
