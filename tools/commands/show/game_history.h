#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gamefiles/game_reader.h"

namespace zorvik::tools {

// What a game shows of the turns it has played, and the backups of its
// building tables that lie in it: the tables of a game that has played are
// its history, and an empty pair in their place would forget every building.
struct GameHistory {
  std::string lastLogDate;  // the date of the log's last entry; "" when it has none
  std::vector<std::pair<std::string, int>> confirmations;  // code, planets carrying it
  std::vector<GameReader::Found> tableBackups;              // ZORVIK.BAK, ZORVIK2.BAK, ZORVIK.BAD, ZORVIK.Bnn

  bool played() const { return !lastLogDate.empty() || !confirmations.empty(); }
  // "ZORVIK.LOG holds entries of played turns, the last of 01-03-2027 and 4
  // planets carry a building's confirmation code (cst 3, cmr 1)".
  std::string evidence() const;
  // "the backups of the tables in the game: ZORVIK.BAK (6000 bytes), ..." or
  // that there is none.
  std::string backups() const;
};

// Looks without changing anything; a PDATA.HST that is missing or short
// shows no codes, and a log that cannot be read shows no entries.
GameHistory gameHistory(GameReader& game);

// What zrvsetup and check say of a played game whose tables are missing:
// missing names them; how leads to the option ("add", "run zrvsetup").
std::string lostTablesText(const GameHistory& history, const std::vector<std::string>& missing, std::string_view how);

// The zrvsetup options that override its refusals, one for each.
inline constexpr std::string_view kEmptyTablesOption = "--empty-tables";
inline constexpr std::string_view kWithoutPlanetsOption = "--without-pdata";
inline constexpr std::string_view kOutOfRangeOption = "--allow-out-of-range";

}  // namespace zorvik::tools
