#pragma once

#include <ostream>

#include "commands/report_output.h"
#include "gamefiles/game_reader.h"

namespace zorvik::tools {

// zrvtool config: the 25 fields of ZORVIK.CFG by name, with their values as
// a turn uses them and the lines that players see in the configuration report.
Json configFacts(GameReader& game);
void printConfig(const Json& facts, std::ostream& out);

}  // namespace zorvik::tools
