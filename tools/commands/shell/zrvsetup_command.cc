/*
 * Turns the parsed command line of zrvsetup into one action: setting a journal aside, undoing it,
 * or setting up a game from a SetupRequest. The first two return before the settings are looked
 * at.
 */
#include "commands/shell/zrvsetup_command.h"

#include "commands/shell/command_line.h"
#include "commands/setup/game_setup.h"
#include "commands/setup/stuck_journal.h"

namespace zorvik::tools {

int runZrvsetup(const std::vector<std::string>& arguments, ToolServices& services) {
  ZrvsetupArguments parsed;
  // A value means that the parser has already answered, with help or a complaint, and its status
  // is final.
  if (std::optional<int> answered = parseZrvsetupArguments(arguments, parsed, services)) return *answered;
  if (parsed.setAsideJournal) return setAsideJournal(gameDirectoryOf(parsed.directory), services);
  if (parsed.undoJournal) return undoJournal(gameDirectoryOf(parsed.directory), services);

  SetupRequest request;
  request.directory = gameDirectoryOf(parsed.directory);
  request.reset = parsed.reset;
  request.force = parsed.force;
  request.emptyTables = parsed.emptyTables;
  request.withoutPlanets = parsed.withoutPlanets;
  request.allowOutOfRange = parsed.allowOutOfRange;
  request.quiet = parsed.quiet;
  // Each setting is parsed before setUpGame is called, so one bad NAME=VALUE ends the command with
  // bad usage before any setup has begun, even when the settings ahead of it were good.
  for (const std::string& text : parsed.settings) {
    std::variant<ConfigSetting, std::string> setting = parseConfigSetting(text);
    if (const std::string* problem = std::get_if<std::string>(&setting)) {
      return reportBadUsage("zrvsetup", *problem, kZrvsetupUsage, services);
    }
    request.settings.push_back(std::get<ConfigSetting>(setting));
  }
  return setUpGame(request, services);
}

}  // namespace zorvik::tools
