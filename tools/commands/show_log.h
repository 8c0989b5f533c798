#pragma once

#include <cstdint>
#include <optional>
#include <ostream>

#include "commands/report_output.h"
#include "gamefiles/game_reader.h"
#include "gamefiles/log_contents.h"

namespace zorvik::tools {

// zrvtool log: the entries of ZORVIK.LOG as date, actions and status text;
// with last, only the last that many.
Json logFacts(GameReader& game, std::optional<std::int64_t> last);
void printLog(const Json& facts, std::ostream& out);

// One entry as the tools show it in JSON; also used by the dry run.
Json logEntryJson(const LogEntry& entry);
// The table of entries, with a line for each damaged one.
void printLogEntries(const Json& entries, std::ostream& out);

}  // namespace zorvik::tools
