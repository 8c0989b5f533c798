#pragma once

#include <ostream>

#include "commands/shell/report_output.h"
#include "gamefiles/game_reader.h"

namespace zorvik::tools {

// zrvtool config: the 25 fields of ZORVIK.CFG by name, with their values as
// a turn uses them, their sensible ranges (randomJumpHull's from the hull
// file found as a turn finds it, current being where zorvik runs) and the
// lines that players see in the configuration report.
Json configFacts(GameReader& game, GameReader& current);
void printConfig(const Json& facts, std::ostream& out);

}  // namespace zorvik::tools
