#pragma once

#include "state/run_context.h"

namespace zorvik {

// Checks that ZORVIK.DAT has its 6000 bytes and tells the console. Returns
// whether the run may go on. A damaged file of 2 bytes or more is moved aside
// to ZORVIK.BAD or a numbered ZORVIK.Bnn, never destroyed; a smaller one stays
// where it is.
bool checkParity(RunContext& run);

}  // namespace zorvik
