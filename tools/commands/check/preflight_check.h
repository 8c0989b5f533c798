#pragma once

#include <ostream>

#include "commands/shell/report_output.h"
#include "gamefiles/game_reader.h"

namespace zorvik::tools {

// zrvtool check: looks at a game directory as the next turn will find it,
// before the first turn or after a host upgrade. For each file that a turn
// reads or writes: whether it is there (in any letter case) and its size
// against the size a turn expects; then which HULLSPEC.DAT a turn would use
// and the warnings a host should see. current is the directory that zorvik
// will run in, where the fallback HULLSPEC.DAT is looked for. The verdict
// (would run or stop, and the failure number) is the outcome of the dry run,
// turn (dryRunTurn's facts): the real turn without its commit, which meets
// the bytes of the game and the rights of the real files, and what the file
// system says its commit would meet; the rows only explain it. realDirectory
// is the game's absolute path, ending in a separator.
Json checkFacts(GameReader& game, GameReader& current, const Json& turn, const std::string& realDirectory);
void printCheck(const Json& facts, std::ostream& out);
// Adds check's warning when the host files are as the last completed
// zrvtool run left them, so that zrvtool run would refuse the next turn,
// or when its record of that turn cannot be read.
void warnOfPlayedTurn(Json& facts, GameReader& game);
// Whether the facts say that a turn would run.
bool turnWouldRun(const Json& facts);
// For a turn that would stop: check's own lines marked stop, each with the
// file it is about (directory is the game's, "" or ending in a separator).
void reportCheckStops(const Json& facts, const std::string& directory, std::ostream& err);

}  // namespace zorvik::tools
