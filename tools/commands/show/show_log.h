#pragma once

#include <cstdint>
#include <optional>
#include <ostream>

#include "commands/shell/report_output.h"
#include "gamefiles/game_reader.h"
#include "gamefiles/log_contents.h"

namespace zorvik::tools {

// zrvtool log: the entries of ZORVIK.LOG as date, actions and status text
// (or one JSON document), written as they are read, so that a log of any
// size takes little memory; with last, only the last that many. Stops early
// when out fails.
void writeLog(GameReader& game, std::optional<std::int64_t> last, bool json, std::ostream& out);

// One entry as the tools show it in JSON; also used by the dry run.
Json logEntryJson(const LogEntry& entry);
// The table of entries, with a line for each damaged one.
void printLogEntries(const Json& entries, std::ostream& out);

}  // namespace zorvik::tools
