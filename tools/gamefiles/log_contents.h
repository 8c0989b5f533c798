#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gamefiles/game_reader.h"

namespace zorvik::tools {

// One entry of ZORVIK.LOG: a line of stars, then date, action count and the
// status text of the run.
struct LogEntry {
  std::string date;                   // "MM-DD-YYYY"
  std::optional<std::int32_t> actions;  // missing when the line is not in the log's form
  std::string status;                 // as the run wrote it, leading blank included
  std::string line;                   // the whole second line, without its line end
  std::string problem;                // why the entry is not as a run writes it; "" when it is
};

struct LogContents {
  std::vector<LogEntry> entries;
  // Bytes in front of the first entry, if any.
  std::string leadingProblem;
};

// The entries in bytes. When fromMiddle is set, the bytes are the tail of a
// longer log and everything before the first line of stars is skipped.
LogContents parseLog(std::span<const std::uint8_t> bytes, bool fromMiddle = false);

// The entries of the game's ZORVIK.LOG (a ToolFailure when there is none);
// with last, only the last that many, reading no more of the file than they
// need.
LogContents readLog(GameReader& game, std::optional<std::int64_t> last = std::nullopt);

}  // namespace zorvik::tools
