#pragma once

#include <cstdint>

#include "run/run_context.h"

namespace zorvik {

// Fills run.hullRecord with the record of hullNumber from HULLSPEC.DAT in the
// game directory or, when that copy is missing or below 10 bytes, from the
// current directory. A hull number below 1 reads nothing and leaves a note
// naming owner, the player whose ship was looked up.
void readHullRecord(RunContext& run, std::int16_t hullNumber, std::int16_t owner);

}  // namespace zorvik
