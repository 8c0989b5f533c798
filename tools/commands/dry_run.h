#pragma once

#include <ostream>
#include <string>

#include "commands/report_output.h"
#include "commands/tool_services.h"

namespace zorvik::tools {

// zrvtool turn --dry-run: runs a whole turn, with the real turn code, on a
// temporary copy of the game directory and of the current directory's
// HULLSPEC.DAT, and tells what it changed there; nothing outside the copy is
// touched. Every call of the turn is also asked of the real game (can this
// user open, create, remove there, on this mount), so the turn stops where
// the real one would. A turn that holds the game's lock now is a
// ToolFailure. The turn draws on services' clock and random source.
// gameDirectory is "" or ends in a separator.
Json dryRunTurn(const std::string& gameDirectory, ToolServices& services);
// directory ("" or ending in a separator) as an absolute path, ending in a
// separator, resolved against the system's current directory.
std::string absoluteDirectory(const std::string& directory, SystemCalls& system);
void printDryRun(const Json& facts, std::ostream& out);
// Whether the turn ran to its end, log entry and all.
bool dryRunCompleted(const Json& facts);
// For a turn that would stop: what it would say on its standard error,
// which names the file and the cause.
void reportDryRunStop(const Json& facts, std::ostream& err);

}  // namespace zorvik::tools
