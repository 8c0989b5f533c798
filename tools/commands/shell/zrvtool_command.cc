/*
 * Carries out the zrvtool commands. Most of them gather facts as JSON and return them in an
 * Outcome, which is then written either as JSON or through its print function; guide and log write
 * their own output. The run and check commands take several games and deal with failures game by
 * game, so that one bad game does not keep the next from its turn, and the worst status becomes
 * the exit status. The other commands share a single runGuarded, which ends them at the first
 * failure.
 */
#include "commands/shell/zrvtool_command.h"

#include <algorithm>
#include <new>
#include <sstream>

#include "commands/shell/command_line.h"
#include "commands/shell/guarded_command.h"
#include "commands/check/dry_run.h"
#include "commands/show/guide_formats.h"
#include "commands/shell/output_file.h"
#include "commands/run/played_turn.h"
#include "commands/show/players_guide.h"
#include "commands/check/preflight_check.h"
#include "commands/setup/sample_game.h"
#include "commands/show/show_buildings.h"
#include "commands/show/show_config.h"
#include "commands/show/show_log.h"
#include "commands/show/show_messages.h"
#include "gamefiles/printable_text.h"
#include "gamefiles/tool_failure.h"
#include "platform/run_failure.h"

namespace zorvik::tools {

namespace {

// What a command found, and the status it ends with. Without print, the
// command has written its output itself.
struct Outcome {
  Json facts;
  int status = kSucceeded;
  void (*print)(const Json&, std::ostream&) = nullptr;
};

// check for one game: the files, the findings and the verdict.
Outcome checkGame(const std::string& argument, ToolServices& services) {
  std::string directory = gameDirectoryOf(argument);
  GameReader game(services.system, directory);
  // The fallback HULLSPEC.DAT is looked for where zorvik will run.
  GameReader current(services.system, "");
  // Raises for a missing directory before the dry run is started on it.
  game.requireDirectory();
  Json turn = dryRunTurn(directory, services);
  reportDryRunStop(turn, services.err);
  Json facts = checkFacts(game, current, turn, absoluteDirectory(directory, services.system));
  warnOfPlayedTurn(facts, game);
  // A torn outbox fails the check even when the turn itself would run; facts without that key
  // count as not torn.
  bool stops = !turnWouldRun(facts) || facts.value("outboxTorn", false);
  if (stops) reportCheckStops(facts, directory, services.err);
  return {facts, stops ? kFailed : kSucceeded, printCheck};
}

// The last name of an absolute directory that ends in a separator.
std::string lastNameOf(const std::string& directory) {
  // The search from the end skips closing separators. In "/games/alpha/" end is 11 and the
  // separator before the name is at 6, so 5 characters from 7 on are taken: "alpha". A name made
  // only of separators is returned as it is.
  std::size_t end = directory.find_last_not_of("/\\");
  if (end == std::string::npos) return directory;
  std::size_t start = directory.find_last_of("/\\", end);
  return directory.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

void writeGuide(const ZrvtoolArguments& arguments, GameReader& game, ToolServices& services) {
  // The fallback HULLSPEC.DAT, which names the jumping hull, is where zorvik runs.
  GameReader current(services.system, "");
  game.requireDirectory();
  std::string name = lastNameOf(absoluteDirectory(game.directory(), services.system));
  Json facts = guideFacts(game, current, name, arguments.hook, services.clock.today());
  // The guide is put together in memory first, so a failure while gathering or rendering the facts
  // leaves an existing output file untouched.
  std::ostringstream text;
  if (arguments.json) {
    writeJson(facts, text);
  } else {
    text << renderGuide(facts, guideFormatNamed(arguments.format).value_or(GuideFormat::text));
  }
  if (arguments.output) {
    // The output path is used as given; the game directory is not put in front of it.
    writeOutputFile(services.system, *arguments.output, text.str());
  } else {
    services.out << text.str();
  }
}

Outcome runCommand(const ZrvtoolArguments& arguments, ToolServices& services) {
  const std::string& command = arguments.command;
  // This comes before the GameReader is made, since a sample is written and not read, and it takes
  // the directory argument without gameDirectoryOf.
  if (command == "sample") {
    SampleNames names = arguments.lowerCase ? SampleNames::lowerCase : SampleNames::capitals;
    return {writeSampleGame(arguments.directory, names), kSucceeded, printSampleGame};
  }
  std::string directory = gameDirectoryOf(arguments.directory);
  if (command == "turn") {
    Json facts = dryRunTurn(directory, services);
    reportDryRunStop(facts, services.err);
    // A dry run that stops still returns its facts and print function, so the report is shown
    // along with the failing status.
    return {facts, dryRunCompleted(facts) ? kSucceeded : kFailed, printDryRun};
  }
  GameReader game(services.system, directory);
  // The fallback HULLSPEC.DAT is looked for where zorvik will run.
  GameReader current(services.system, "");
  if (command == "config") return {configFacts(game, current), kSucceeded, printConfig};
  if (command == "buildings") return {buildingFacts(game), kSucceeded, printBuildings};
  if (command == "messages") return {messageFacts(game, arguments.player), kSucceeded, printMessages};
  if (command == "guide") {
    writeGuide(arguments, game, services);
    return {Json(), kSucceeded, nullptr};
  }
  // What is left is taken to be log, so a new command has to be tested for above this line.
  // writeLog is given the json flag because it does its own printing.
  writeLog(game, arguments.last, arguments.json, services.out);
  return {Json(), kSucceeded, nullptr};
}

// run: each game in turn, whatever the one before did; one summary line each.
int runGames(const ZrvtoolArguments& arguments, const std::vector<std::string>& games, ToolServices& services) {
  Json all = Json::array();
  int worst = kSucceeded;
  for (const std::string& directory : games) {
    Json facts;
    // The exception is caught here and not by runGuarded, because the failure has to become facts:
    // the game then still gets its summary line or its place in the JSON array.
    try {
      facts = playTurn(directory, arguments.again, services);
    } catch (const std::exception& failure) {
      facts = unplayedTurn(directory, failure.what(), services);
    }
    // kFailed is greater than kSucceeded, so the maximum keeps a failure: games that end with 0, 1
    // and 0 give 1.
    worst = std::max(worst, playedTurnCompleted(facts) ? kSucceeded : kFailed);
    if (arguments.json) {
      // With JSON the games are reported on err as they are played, and out receives nothing but
      // the one document at the end.
      reportPlayedTurn(facts, services.err);
      all.push_back(facts);
    } else {
      printPlayedTurn(facts, arguments.quiet, services.out, services.err);
    }
  }
  // One game is written as a bare object and several as an array; readers of the JSON depend on
  // that difference.
  if (arguments.json) writeJson(games.size() == 1 ? all[0] : all, services.out);
  return worst;
}

// check: each game in turn, whatever the one before did. With several, each
// report stands under its directory, and a game that cannot be checked at
// all (its failure is on standard error) still has its line.
int checkGames(const ZrvtoolArguments& arguments, const std::vector<std::string>& games, ToolServices& services) {
  bool several = games.size() > 1;
  Json all = Json::array();
  int worst = kSucceeded;
  for (std::size_t k = 0; k < games.size(); ++k) {
    // Stays null when checkGame throws, since it is assigned only after the check has returned;
    // the code below tells an unchecked game by that.
    Json facts;
    int status = runGuarded("zrvtool", services, [&] {
      Outcome outcome = checkGame(games[k], services);
      facts = std::move(outcome.facts);
      return outcome.status;
    });
    worst = std::max(worst, status);
    if (!several) {
      // Nothing goes to out for a single game that could not be checked; runGuarded has told the
      // failure on err.
      if (facts.is_null()) break;
      if (arguments.json) writeJson(facts, services.out);
      if (!arguments.json) printCheck(facts, services.out);
      break;
    }
    if (arguments.json) {
      if (facts.is_null()) facts = {{"turnWouldRun", false}, {"checked", false}};
      // Json keeps the order of insertion, so directory comes first and the facts follow it.
      Json named = {{"directory", utf8FromBytes(games[k])}};
      named.update(facts);
      all.push_back(std::move(named));
      continue;
    }
    services.out << (k == 0 ? "" : "\n") << games[k] << ":\n";
    if (facts.is_null()) {
      services.out << "A turn would stop: the game cannot be checked (see standard error).\n";
    } else {
      printCheck(facts, services.out);
    }
    // Sends this report out before the next game is checked, as that check may write to err;
    // otherwise the two streams could appear out of order.
    services.out.flush();
  }
  if (several && arguments.json) writeJson(all, services.out);
  return worst;
}

}  // namespace

int runZrvtool(const std::vector<std::string>& arguments, ToolServices& services) {
  ZrvtoolArguments parsed;
  if (std::optional<int> answered = parseZrvtoolArguments(arguments, parsed, services)) return *answered;
  // Without a directory the game is the current one, so both functions below get at least one
  // game.
  std::vector<std::string> games = parsed.directories.empty() ? std::vector<std::string>{"."} : parsed.directories;
  if (parsed.command == "run") return runGames(parsed, games, services);
  if (parsed.command == "check") return checkGames(parsed, games, services);
  return runGuarded("zrvtool", services, [&] {
    Outcome outcome = runCommand(parsed, services);
    // Testing print matters for JSON as well: guide and log return a null Json, which would
    // otherwise be written as "null" behind their own output.
    if (outcome.print && parsed.json) writeJson(outcome.facts, services.out);
    if (outcome.print && !parsed.json) outcome.print(outcome.facts, services.out);
    return outcome.status;
  });
}

}  // namespace zorvik::tools
