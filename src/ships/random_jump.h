#pragma once

#include "state/run_context.h"

namespace zorvik {

// Throws every moving ship of the configured hull with enough fuel to a random
// position and tells its owner.
void randomJump(RunContext& run);

}  // namespace zorvik
