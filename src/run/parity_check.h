#pragma once

#include "run/turn_outcome.h"
#include "state/run_context.h"

namespace zorvik {

// Checks that ZORVIK.DAT has its 6000 bytes and tells the console. Returns
// ParityStop::none when the run may go on, else why it stops. A damaged file
// of 2 bytes or more is moved aside to ZORVIK.BAD or a numbered ZORVIK.Bnn,
// never destroyed; a smaller one stays where it is. The move is made at the
// commit, and the console's line end after it once the commit is done
// (ParityStop::movedAside), so that a failing move shows where it always did.
ParityStop checkParity(RunContext& run);

}  // namespace zorvik
