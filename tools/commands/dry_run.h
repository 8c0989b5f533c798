#pragma once

#include <ostream>
#include <string>

#include "commands/report_output.h"
#include "commands/tool_services.h"

namespace zorvik::tools {

// zrvtool turn --dry-run: runs a whole turn, with the real turn code, on a
// temporary copy of the game directory and of the current directory's
// HULLSPEC.DAT, and tells what it changed there; the game itself and the
// current directory are not touched. The turn draws on services' clock and
// random source. gameDirectory is "" or ends in a separator.
Json dryRunTurn(const std::string& gameDirectory, ToolServices& services);
void printDryRun(const Json& facts, std::ostream& out);
// Whether the turn ran to its end, log entry and all.
bool dryRunCompleted(const Json& facts);

}  // namespace zorvik::tools
