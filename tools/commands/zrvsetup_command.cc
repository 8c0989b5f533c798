#include "commands/zrvsetup_command.h"

#include "commands/command_line.h"
#include "commands/game_setup.h"

namespace zorvik::tools {

namespace {

constexpr std::string_view kUsage = "zrvsetup [--set NAME=VALUE]... [--reset [--force]] [DIR]";

}  // namespace

int runZrvsetup(const std::vector<std::string>& arguments, ToolServices& services) {
  CLI::App app("Sets a game up for Zorvik: creates the add-on's state files ZORVIK.DAT, ZORVIK2.DAT and ZORVIK.CFG "
               "where they are missing (never overwriting one) and changes settings of ZORVIK.CFG.",
               "zrvsetup");
  app.set_version_flag("--version", versionLine("zrvsetup"), "Show the version and end");
  std::string directory = ".";
  std::vector<std::string> settings;
  bool reset = false;
  bool force = false;
  app.add_option("DIR", directory, "The game directory (default: the current directory)");
  app.add_option("--set", settings, "Set a field of ZORVIK.CFG, by its name as zrvtool config shows it; repeatable")
      ->type_name("NAME=VALUE")
      ->allow_extra_args(false);
  CLI::Option* resetOption =
      app.add_flag("--reset", reset, "Start the building tables afresh, keeping the old ones as ZORVIK.BAK and ZORVIK2.BAK");
  app.add_flag("--force", force, "With --reset: replace backups that an earlier reset left")->needs(resetOption);
  if (std::optional<int> answered = parseArguments(app, arguments, kUsage, services)) return *answered;

  SetupRequest request{gameDirectoryOf(directory), {}, reset, force};
  for (const std::string& text : settings) {
    std::variant<ConfigSetting, std::string> parsed = parseConfigSetting(text);
    if (const std::string* problem = std::get_if<std::string>(&parsed)) {
      services.err << "zrvsetup: " << *problem << "\nusage: " << kUsage << "\n";
      return kBadUsage;
    }
    request.settings.push_back(std::get<ConfigSetting>(parsed));
  }
  return setUpGame(request, services);
}

}  // namespace zorvik::tools
