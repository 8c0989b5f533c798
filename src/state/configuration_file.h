#pragma once

#include "state/run_context.h"

namespace zorvik {

// Fills run.config from ZORVIK.CFG, first bringing a missing or older 40-byte
// file up to the 50-byte layout. A file of any other size is used as far as it
// goes, with a console warning.
void readConfiguration(RunContext& run);

}  // namespace zorvik
