#pragma once

#include "state/run_context.h"

namespace zorvik {

// Lets every building act on its owned planet, once per run.
void applyBuildingEffects(RunContext& run);

}  // namespace zorvik
