#include "commands/zrvtool_command.h"

#include <functional>
#include <new>

#include "commands/command_line.h"
#include "commands/dry_run.h"
#include "commands/preflight_check.h"
#include "commands/sample_game.h"
#include "commands/show_buildings.h"
#include "commands/show_config.h"
#include "commands/show_log.h"
#include "commands/show_messages.h"
#include "gamefiles/tool_failure.h"
#include "platform/run_failure.h"

namespace zorvik::tools {

namespace {

constexpr std::string_view kUsage = "zrvtool COMMAND [OPTIONS] [DIR]   (zrvtool --help lists the commands)";

// What a command found, and the status it ends with.
struct Outcome {
  Json facts;
  int status = kSucceeded;
};

struct Command {
  CLI::App* app = nullptr;
  std::string directory = ".";
  bool json = false;
  std::function<Outcome(const std::string& directory)> facts;
  std::function<void(const Json&, std::ostream&)> print;
};

Command& addCommand(CLI::App& app, std::vector<Command>& commands, const std::string& name, const std::string& what,
                    bool directoryRequired = false) {
  Command& command = commands.emplace_back();
  command.app = app.add_subcommand(name, what);
  CLI::Option* directory =
      command.app->add_option("DIR", command.directory,
                              directoryRequired ? "The directory to write into" : "The game directory (default: the current directory)");
  if (directoryRequired) directory->required();
  command.app->add_flag("--json", command.json, "Print one JSON document with the same facts");
  return command;
}

}  // namespace

int runZrvtool(const std::vector<std::string>& arguments, ToolServices& services) {
  CLI::App app("Looks into a Zorvik game without changing it: its configuration, buildings, outbox and log, a "
               "check before a turn, and a dry run of the next turn. Also writes the sample game.",
               "zrvtool");
  app.set_version_flag("--version", versionLine("zrvtool"), "Show the version and end");
  app.require_subcommand(1);
  std::vector<Command> commands;
  commands.reserve(7);

  Command& config = addCommand(app, commands, "config", "The 25 fields of ZORVIK.CFG by name, with what players see");
  config.facts = [&](const std::string& directory) {
    GameReader game(services.system, directory);
    return Outcome{configFacts(game)};
  };
  config.print = printConfig;

  Command& buildings = addCommand(app, commands, "buildings", "Every planet with buildings, and the totals per kind");
  buildings.facts = [&](const std::string& directory) {
    GameReader game(services.system, directory);
    return Outcome{buildingFacts(game)};
  };
  buildings.print = printBuildings;

  Command& messages = addCommand(app, commands, "messages", "The messages waiting in the host's outbox");
  std::optional<int> player;
  messages.app->add_option("--player", player, "Only the messages to this player")->check(CLI::Range(1, 11));
  messages.facts = [&](const std::string& directory) {
    GameReader game(services.system, directory);
    return Outcome{messageFacts(game, player)};
  };
  messages.print = printMessages;

  Command& log = addCommand(app, commands, "log", "The entries of ZORVIK.LOG: date, actions, status");
  std::optional<std::int64_t> last;
  log.app->add_option("--last", last, "Only the last N entries")->check(CLI::NonNegativeNumber);
  log.facts = [&](const std::string& directory) {
    GameReader game(services.system, directory);
    return Outcome{logFacts(game, last)};
  };
  log.print = printLog;

  Command& check = addCommand(app, commands, "check",
                              "Whether the next turn would run: every file it uses, and what a host should know "
                              "(status 1 when it would stop)");
  check.facts = [&](const std::string& directory) {
    GameReader game(services.system, directory);
    GameReader current(services.system, "");
    Json facts = checkFacts(game, current);
    return Outcome{facts, turnWouldRun(facts) ? kSucceeded : kFailed};
  };
  check.print = printCheck;

  Command& turn = addCommand(app, commands, "turn",
                             "With --dry-run: run the next turn on a copy and tell what it would change (status 1 "
                             "when it would stop before its end)");
  bool dryRun = false;
  turn.app->add_flag("--dry-run", dryRun, "Run the turn on a temporary copy; the game is not touched")->required();
  turn.facts = [&](const std::string& directory) {
    Json facts = dryRunTurn(directory, services);
    return Outcome{facts, dryRunCompleted(facts) ? kSucceeded : kFailed};
  };
  turn.print = printDryRun;

  Command& sample = addCommand(app, commands, "sample", "Write the sample game's host files into a new or empty DIR", true);
  sample.facts = [&](const std::string& directory) { return Outcome{writeSampleGame(directory)}; };
  sample.print = printSampleGame;

  if (std::optional<int> answered = parseArguments(app, arguments, kUsage, services)) return *answered;

  for (Command& command : commands) {
    if (!command.app->parsed()) continue;
    try {
      std::string directory = command.app == sample.app ? command.directory : gameDirectoryOf(command.directory);
      Outcome outcome = command.facts(directory);
      if (command.json) {
        writeJson(outcome.facts, services.out);
      } else {
        command.print(outcome.facts, services.out);
      }
      return outcome.status;
    } catch (const ToolFailure& failure) {
      return reportFailure("zrvtool", failure.what(), services);
    } catch (const RunFailure& failure) {
      return reportFailure("zrvtool", failure.what(), services);
    } catch (const std::bad_alloc&) {
      return reportFailure("zrvtool", "out of memory", services);
    } catch (const std::exception& fault) {
      return reportFailure("zrvtool", std::string("internal error: ") + fault.what(), services);
    }
  }
  return kBadUsage;
}

}  // namespace zorvik::tools
