#pragma once

#include "state/run_context.h"

namespace zorvik {

// Fills the building and factory tables from ZORVIK.DAT and ZORVIK2.DAT,
// noting bad values; a ZORVIK2.DAT of the wrong size is first rewritten with
// every factory flag clear.
void loadBuildingTables(RunContext& run);

// Clamps both tables and writes them back in place, ZORVIK2.DAT first. A file
// of the wrong size is left alone with a note.
void saveBuildingTables(RunContext& run);

}  // namespace zorvik
