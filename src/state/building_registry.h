#pragma once

#include <cstdint>
#include <string_view>

#include "state/run_context.h"

namespace zorvik {

// A table entry above kLargestValidCount is a bad value: each one adds its
// note to the log's status text when the tables are loaded, and is saved
// as the replacement of its table.
inline constexpr std::int16_t kLargestValidCount = 99;
inline constexpr std::int16_t kSavedForLargeBuildingCount = 20;
inline constexpr std::int16_t kSavedForLargeFactoryFlag = 5;
inline constexpr std::string_view kBadBuildingValueNote = " *BAD VALUE IN ZORVIK.DAT* ";
inline constexpr std::string_view kBadFactoryValueNote = " *BAD VALUE IN ZORVIK2.DAT* ";

// Fills the building and factory tables from ZORVIK.DAT and ZORVIK2.DAT,
// noting bad values; a ZORVIK2.DAT of the wrong size is first rewritten with
// every factory flag clear.
void loadBuildingTables(RunContext& run);

// Clamps both tables and writes them back in place, ZORVIK2.DAT first. A file
// of the wrong size is left alone with a note.
void saveBuildingTables(RunContext& run);

}  // namespace zorvik
