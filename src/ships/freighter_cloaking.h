#pragma once

#include <cstdint>
#include <string_view>

#include "state/run_context.h"

namespace zorvik {

// A cloaking freighter's order and the highest cloak level it may start at,
// which cloaking sets; the message to its owner, then two line ends.
inline constexpr std::int16_t kCloakOrder = 10;
inline constexpr std::int16_t kCloakLevel = 10;
inline constexpr std::string_view kCloakingHeading = "<<< Cloaking ship >>>";

// Lets the Birdmen cloak freighters that carry "CLK" or "clk", and keeps the
// cloak marks of the ships it has cloaked for as long as they hold the order.
void cloakFreighters(RunContext& run);

}  // namespace zorvik
