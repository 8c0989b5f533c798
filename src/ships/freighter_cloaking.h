#pragma once

#include "state/run_context.h"

namespace zorvik {

// Lets the Birdmen cloak freighters that carry "CLK" or "clk", and keeps the
// cloak marks of the ships it has cloaked for as long as they hold the order.
void cloakFreighters(RunContext& run);

}  // namespace zorvik
