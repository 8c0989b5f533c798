#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gamefiles/game_reader.h"

namespace zorvik::tools {

// zrvtool run's guard against a second turn on the same host files. After a
// completed turn it keeps, in ZORVIK.RUN in the game directory, when the turn
// ran and a digest of the host's files as the turn left them: PDATA.HST,
// SHIP.HST and SHIPXY.HST, which the host writes anew every turn. While they
// still match, no host turn came in between, and another turn would apply
// every building twice. Contents decide, never times: a file system that
// keeps times to 2 seconds, or an undone turn that could not put its times
// back, neither refuses the first turn on new host files nor lets a second
// pass. Only zrvtool writes the file; a turn never opens it.
inline constexpr std::string_view kTurnRecordName = "ZORVIK.RUN";

// One guarded file: absent (or not a regular file), or its size and digest.
struct GuardedFile {
  std::string name;
  std::optional<std::int64_t> size;
  std::uint64_t digest = 0;

  bool operator==(const GuardedFile&) const = default;
};

struct TurnRecord {
  std::string when;  // local time, "2027-01-03 12:00:05"
  std::vector<GuardedFile> files;
};

// The guarded files as they are now, found as a turn finds them.
std::vector<GuardedFile> guardedFilesOf(GameReader& game);

// The record of the last completed zrvtool run, if there is one. A record
// that zrvtool could not have written is a ToolFailure that names it.
std::optional<TurnRecord> readTurnRecord(GameReader& game);

// Replaces the record as a whole (a temporary file, synced, then renamed),
// under the name it has, else in the game's letter case.
void writeTurnRecord(GameReader& game, const TurnRecord& record);

// The sentence a host reads when the files are as the last turn left them.
std::string alreadyPlayedText(const TurnRecord& record);

}  // namespace zorvik::tools
