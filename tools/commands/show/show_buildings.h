#pragma once

#include <ostream>

#include "commands/shell/report_output.h"
#include "gamefiles/game_reader.h"

namespace zorvik::tools {

// zrvtool buildings: a row per planet record with a building or a robotic
// factory, the totals per kind, and warnings about values and files that a
// turn will change or refuse.
Json buildingFacts(GameReader& game);
void printBuildings(const Json& facts, std::ostream& out);

}  // namespace zorvik::tools
