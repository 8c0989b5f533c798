#pragma once

#include <string_view>

#include "state/run_context.h"

namespace zorvik {

// One turn of one game, from the start-up line to the log entry. Every failure
// of the run ends here; the result is the exit status, 0 in every case.
int runTurn(PlatformServices& services, std::string_view commandTail);

// The phases of a run after the parity check, in their fixed order.
void runPhases(RunContext& run);

}  // namespace zorvik
