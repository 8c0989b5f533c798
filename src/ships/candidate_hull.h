#pragma once

#include "hostfiles/ship_record.h"
#include "state/run_context.h"

namespace zorvik {

// Reads the hull record of a cloaking candidate into run.hullRecord. A hull
// number below 1 reads nothing and leaves a note naming the ship's owner; a
// lookup that found no usable hull specifications anywhere says so on the
// console and in a note.
void lookUpCandidateHull(RunContext& run, const ShipRecord& ship);

}  // namespace zorvik
