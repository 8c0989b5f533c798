#pragma once

#include <ostream>
#include <string>

#include "commands/shell/report_output.h"
#include "commands/shell/tool_services.h"

namespace zorvik::tools {

// zrvtool run DIR: plays the real turn, through the same code as zorvik and
// on the same files, in the same current directory, and tells a script how
// it went: the outcome (completed, stopped, failed, or refused), the turn's
// console and standard error, and a summary line with the local date and
// time. Unless again is set, a turn is refused when the host files are as
// the last completed zrvtool run left them (see turn_record.h); after a
// completed turn the record is written anew. directory is as the host typed
// it.
Json playTurn(const std::string& directory, bool again, ToolServices& services);
// A game that could not be tried at all (the tool's own failure), in the
// same facts, so that several games still give one summary line each.
Json unplayedTurn(const std::string& directory, const std::string& why, ToolServices& services);
// The turn's console on out unless quiet, then the turn's own lines on err,
// as zorvik writes them, and the tool's, then the summary line on out: in
// that order also where both streams go to one file.
void printPlayedTurn(const Json& facts, bool quiet, std::ostream& out, std::ostream& err);
// Only the lines on err, for a run whose standard output is JSON.
void reportPlayedTurn(const Json& facts, std::ostream& err);
bool playedTurnCompleted(const Json& facts);

}  // namespace zorvik::tools
