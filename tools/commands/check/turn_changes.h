#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "commands/shell/report_output.h"
#include "gamefiles/game_reader.h"

namespace zorvik::tools {

// What a turn changed, from the game as it was (before) and as the turn
// left it (after), and the same for the current directory, where a turn may
// read and create HULLSPEC.DAT: the messages it sent, the buildings and
// robotic factories it added or removed, per planet the fields that changed,
// the ships whose records, flags or positions changed, the log entry it
// wrote, and every file it created, deleted or changed.
// knownSame, when given, tells of two paths (before's, after's) that they
// hold the same bytes without reading them: both are the file on the disk.
using KnownSame = std::function<bool(const std::string& beforePath, const std::string& afterPath)>;
Json describeTurn(GameReader& before, GameReader& after, GameReader& currentBefore, GameReader& currentAfter,
                  const KnownSame& knownSame = nullptr);

// The text form of describeTurn's facts.
void printTurnChanges(const Json& changes, std::ostream& out);

// The files of a game directory that a turn may read or write, as they stand
// in it (in any letter case): the host's files that the add-on uses and every
// ZORVIK.* file.
std::vector<std::string> turnFileEntries(GameReader& game);

}  // namespace zorvik::tools
