#pragma once

#include "state/run_context.h"

namespace zorvik {

// Planets without an owner lose every building and their robotic factory.
void resetUnownedPlanets(RunContext& run);

}  // namespace zorvik
