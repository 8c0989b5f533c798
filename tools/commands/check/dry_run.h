#pragma once

#include <ostream>
#include <string>

#include "commands/shell/report_output.h"
#include "commands/shell/tool_services.h"

namespace zorvik::tools {

// zrvtool turn --dry-run: runs the real turn on the game itself, under the
// game's lock, without its commit, and tells what the commit would change;
// nothing is written (a cut-off turn's undo is held in memory too, and told
// apart). A turn that holds the game's lock now is a ToolFailure. The turn
// draws on services' clock and random source. gameDirectory is "" or ends
// in a separator.
Json dryRunTurn(const std::string& gameDirectory, ToolServices& services);
// directory ("" or ending in a separator) as an absolute path, ending in a
// separator, resolved against the system's current directory.
std::string absoluteDirectory(const std::string& directory, SystemCalls& system);
void printDryRun(const Json& facts, std::ostream& out);
// Whether the turn ran to its end, log entry and all, and nothing that its
// commit would meet refuses it.
bool dryRunCompleted(const Json& facts);
// The words for a commit that the file system would refuse.
std::string commitRefusalText(const Json& refusal);
// For a turn that would stop: what it would say on its standard error,
// which names the file and the cause.
void reportDryRunStop(const Json& facts, std::ostream& err);

}  // namespace zorvik::tools
