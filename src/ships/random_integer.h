#pragma once

#include <cstdint>

#include "state/run_context.h"

namespace zorvik {

// An integer from 1 to n (1 when n is 0 or negative), each equally likely,
// drawn after reseeding the generator from the time of day.
std::int16_t randomInteger(RunContext& run, std::int16_t n);

}  // namespace zorvik
