#pragma once

#include <cstdint>
#include <string_view>

#include "state/run_context.h"

namespace zorvik {

// A ship of the configured hull jumps when it moves at this speed towards a
// course that is not its position, with at least this much fuel, which the
// jump uses; each new coordinate is offset + 1 … offset + range.
inline constexpr std::int16_t kJumpSpeed = 1;
inline constexpr std::int16_t kJumpFuel = 40;
inline constexpr std::int16_t kJumpCoordinateRange = 2100;
inline constexpr std::int16_t kJumpCoordinateOffset = 950;
// The message to its owner, then two line ends.
inline constexpr std::string_view kRandomJumpHeading = "<<< Random jump >>>";

// Throws every moving ship of the configured hull with enough fuel to a random
// position and tells its owner.
void randomJump(RunContext& run);

}  // namespace zorvik
