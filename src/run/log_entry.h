#pragma once

#include "state/run_context.h"

namespace zorvik {

// Appends the run's two-line entry (a star line, then date, action count and
// status text) to ZORVIK.LOG in the game directory.
void writeLogEntry(RunContext& run);

}  // namespace zorvik
