#pragma once

#include <cstdint>

#include "state/run_context.h"

namespace zorvik {

// How far from its end a run reads the log: no byte before that matters to
// a run.
inline constexpr std::int64_t kLogTailRead = 128;

// Appends the run's two-line entry (a star line, then date, action count and
// status text) to ZORVIK.LOG in the game directory.
void writeLogEntry(RunContext& run);

}  // namespace zorvik
