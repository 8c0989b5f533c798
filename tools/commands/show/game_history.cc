/*
 * Looks for signs that a game has already been played, and words the message for tables that are
 * missing all the same. gameHistory collects the signs from the log and the planets, along with
 * the backups in the game directory, and changes nothing there. lostTablesText then joins the
 * history's evidence and backups with the missing names and the ways to go on. An empty field in
 * the history means that nothing was found, and its text is left out or says so.
 */
#include "commands/show/game_history.h"

#include <algorithm>

#include "gamefiles/counted.h"
#include "gamefiles/host_records.h"
#include "gamefiles/log_contents.h"
#include "gamefiles/tool_failure.h"
#include "hostfiles/planet_file.h"
#include "platform/byte_text.h"
#include "state/building_catalogue.h"

namespace zorvik::tools {

namespace {

bool isTableBackup(std::string_view entry) {
  for (std::string_view name : {"ZORVIK.BAK", "ZORVIK2.BAK", "ZORVIK.BAD"}) {
    if (equalsIgnoringAsciiCase(entry, name)) return true;
  }
  // ZORVIK.B01 ... ZORVIK.B99
  constexpr std::string_view kNumbered = "ZORVIK.B";
  // The exact length keeps the two reads below in range. ZORVIK.B7 and ZORVIK.B007 are turned away
  // here, ZORVIK.B00 only by the last test.
  if (entry.size() != kNumbered.size() + 2 || !equalsIgnoringAsciiCase(entry.substr(0, kNumbered.size()), kNumbered)) {
    return false;
  }
  char tens = entry[kNumbered.size()];
  char ones = entry[kNumbered.size() + 1];
  return tens >= '0' && tens <= '9' && ones >= '0' && ones <= '9' && !(tens == '0' && ones == '0');
}

// An empty result means no evidence from the log: it is absent, empty, not a regular file, without
// an entry, or raises a ToolFailure when read.
std::string lastLogDate(GameReader& game) {
  std::optional<GameReader::Found> log = game.find("ZORVIK.LOG");
  if (!log || log->kind != EntryKind::file || log->size == 0) return "";
  try {
    LogReader reader(game, 1);
    std::optional<LogEntry> entry = reader.next();
    if (!entry) return "";
    // An entry without actions still counts as evidence, so it needs a text that is not empty and
    // that fits behind "the last of" in evidence().
    return entry->actions ? entry->date : std::string("a date it does not show");
  } catch (const ToolFailure&) {
    return "";
  }
}

std::vector<std::pair<std::string, int>> confirmationsOn(GameReader& game) {
  std::optional<GameReader::Found> planets = game.find("PDATA.HST");
  // A file too short to hold all the planet records is passed over before readPlanets is called,
  // and gives no evidence.
  if (!planets || planets->kind != EntryKind::file || planets->size < PlanetFile::kRecordsEnd) return {};
  std::vector<std::pair<std::string, int>> found;
  std::vector<PlanetRecord> records = readPlanets(game);
  for (const BuildingSpec& building : buildingOrders()) {
    std::string_view code = building.confirmationCode;
    int count = static_cast<int>(std::count_if(records.begin(), records.end(), [&](const PlanetRecord& planet) {
      return planet.friendlyCode.is(code);
    }));
    // Codes that no planet carries are left out, so an empty list means no confirmations at all.
    if (count > 0) found.emplace_back(std::string(code), count);
  }
  return found;
}

}  // namespace

// Joins the two kinds of evidence with ", and " when both are there. Counts of 2 and 1 under two
// codes make a total of 3 planets, with each code's own count in the brackets. Without any
// evidence the text is empty, and lostTablesText would then show empty brackets, so it is meant
// for a history that has some.
std::string GameHistory::evidence() const {
  std::string text;
  if (!lastLogDate.empty()) text = "ZORVIK.LOG holds entries of played turns, the last of " + lastLogDate;
  if (!confirmations.empty()) {
    int planets = 0;
    std::string codes;
    for (const auto& [code, count] : confirmations) {
      planets += count;
      codes += (codes.empty() ? "" : ", ") + code + " " + std::to_string(count);
    }
    if (!text.empty()) text += ", and ";
    text += counted(planets, "planet") + (planets == 1 ? " carries" : " carry") +
            " a building's confirmation code (" + codes + ")";
  }
  return text;
}

std::string GameHistory::backups() const {
  if (tableBackups.empty()) return "no backup of the tables is in the game directory";
  std::string text = "backups of the tables in the game directory: ";
  for (std::size_t k = 0; k < tableBackups.size(); ++k) {
    text += (k == 0 ? "" : ", ") + tableBackups[k].entry + " (" + counted(tableBackups[k].size, "byte") + ")";
  }
  return text;
}

GameHistory gameHistory(GameReader& game) {
  GameHistory history;
  history.lastLogDate = lastLogDate(game);
  history.confirmations = confirmationsOn(game);
  std::vector<std::string> names;
  for (const std::string& entry : game.entries()) {
    if (isTableBackup(entry)) names.push_back(entry);
  }
  // Sorted so that the message does not depend on the order in which the directory lists its
  // entries.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::optional<GameReader::Found> found = game.find(name);
    // Names are matched without regard to case, so find may answer with an entry of another
    // spelling; comparing the entry keeps one file from being listed twice.
    if (found && found->kind == EntryKind::file && found->entry == name) history.tableBackups.push_back(*found);
  }
  return history;
}

std::string lostTablesText(const GameHistory& history, const std::vector<std::string>& missing, std::string_view how) {
  std::string names;
  for (std::size_t k = 0; k < missing.size(); ++k) names += (k == 0 ? "" : " and ") + missing[k];
  // The name is compared exactly, so callers must pass it in capitals. With ZORVIK.DAT missing
  // too, or alone, the wider warning about buildings and factories is used.
  bool factoriesOnly = missing.size() == 1 && missing.front() == "ZORVIK2.DAT";
  std::string lost = factoriesOnly ? "an empty factory table now would forget every robotic factory of the game"
                                   : "tables created empty now would forget every building and factory of the game";
  // The words in how lead straight up to the option's name and are followed by "to start", so they
  // must read on from "or".
  return "the game has played (" + history.evidence() + "), but " + names + (missing.size() == 1 ? " is" : " are") +
         " missing: " + lost + "; " + history.backups() +
         ". Put the tables back (a backup of 6000 bytes as ZORVIK.DAT, of 1000 as ZORVIK2.DAT), or " + std::string(how) +
         " " + std::string(kEmptyTablesOption) + " to start " + (factoriesOnly ? "the factories" : "the game's buildings") +
         " afresh";
}

}  // namespace zorvik::tools
