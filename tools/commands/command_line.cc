#include "commands/command_line.h"

// The one file that includes CLI11: the library is large and header-only.
#include <CLI/CLI.hpp>

#include "platform/platform_conventions.h"

namespace zorvik::tools {

namespace {

std::string versionLine(std::string_view program) {
  return std::string(program) + " (Zorvik) " + ZORVIK_VERSION;
}

std::optional<int> parse(CLI::App& app, const std::vector<std::string>& arguments, std::string_view usage,
                         ToolServices& services) {
  // CLI11 takes a vector of arguments last first.
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::Success& answered) {  // --help or --version
    app.exit(answered, services.out, services.err);
    return kSucceeded;
  } catch (const CLI::ParseError& error) {
    reportBadUsage(app.get_name(), error.what(), usage, services);
    services.err << "Try '" << app.get_name() << " --help' for more.\n";
    return kBadUsage;
  }
  return std::nullopt;
}

}  // namespace

std::optional<int> parseZrvsetupArguments(const std::vector<std::string>& arguments, ZrvsetupArguments& parsed,
                                          ToolServices& services) {
  CLI::App app("Sets a game up for Zorvik: creates the add-on's state files ZORVIK.DAT, ZORVIK2.DAT and ZORVIK.CFG "
               "where they are missing (never overwriting one) and changes settings of ZORVIK.CFG.",
               "zrvsetup");
  app.set_version_flag("--version", versionLine("zrvsetup"), "Show the version and end");
  app.add_option("DIR", parsed.directory, "The game directory (default: the current directory)");
  app.add_option("--set", parsed.settings, "Set a field of ZORVIK.CFG, by its name as zrvtool config shows it; repeatable")
      ->type_name("NAME=VALUE")
      ->allow_extra_args(false);
  CLI::Option* reset = app.add_flag(
      "--reset", parsed.reset, "Start the building tables afresh, keeping the old ones as ZORVIK.BAK and ZORVIK2.BAK");
  app.add_flag("--force", parsed.force, "With --reset: replace backups that an earlier reset left")->needs(reset);
  return parse(app, arguments, kZrvsetupUsage, services);
}

std::optional<int> parseZrvtoolArguments(const std::vector<std::string>& arguments, ZrvtoolArguments& parsed,
                                         ToolServices& services) {
  CLI::App app("Looks into a Zorvik game without changing it: its configuration, buildings, outbox and log, a "
               "check before a turn, and a dry run of the next turn. Also writes the sample game.",
               "zrvtool");
  app.set_version_flag("--version", versionLine("zrvtool"), "Show the version and end");
  app.require_subcommand(1);
  bool dryRun = false;  // the one way to run turn, so required
  auto command = [&](const std::string& name, const std::string& what, bool directoryRequired = false) {
    CLI::App* sub = app.add_subcommand(name, what);
    CLI::Option* directory = sub->add_option(
        "DIR", parsed.directory,
        directoryRequired ? "The directory to write into" : "The game directory (default: the current directory)");
    if (directoryRequired) directory->required();
    sub->add_flag("--json", parsed.json, "Print one JSON document with the same facts");
    sub->parse_complete_callback([&parsed, name] { parsed.command = name; });
    return sub;
  };
  command("config", "The 25 fields of ZORVIK.CFG by name, with what players see");
  command("buildings", "Every planet with buildings, and the totals per kind");
  command("messages", "The messages waiting in the host's outbox")
      ->add_option("--player", parsed.player, "Only the messages to this player")
      ->check(CLI::Range(1, 11));
  command("log", "The entries of ZORVIK.LOG: date, actions, status")
      ->add_option("--last", parsed.last, "Only the last N entries")
      ->check(CLI::NonNegativeNumber);
  command("check",
          "Whether the next turn would run: every file it uses, and what a host should know (status 1 when it "
          "would stop)");
  command("turn",
          "With --dry-run: run the next turn on a copy and tell what it would change (status 1 when it would stop "
          "before its end)")
      ->add_flag("--dry-run", dryRun, "Run the turn on a temporary copy; the game is not touched")
      ->required();
  command("sample", "Write the sample game's host files into a new or empty DIR", true)
      ->add_flag("--lower-case", parsed.lowerCase, "Name the files in lower case, as many Linux hosts do");
  return parse(app, arguments, kZrvtoolUsage, services);
}

int reportFailure(std::string_view program, std::string_view message, ToolServices& services) {
  services.err << program << ": " << message << "\n";
  return kFailed;
}

int reportBadUsage(std::string_view program, std::string_view message, std::string_view usage, ToolServices& services) {
  services.err << program << ": " << message << "\nusage: " << usage << "\n";
  return kBadUsage;
}

std::string gameDirectoryOf(const std::string& argument) {
  if (argument.empty() || argument == ".") return "";
  return withSeparator(argument);
}

}  // namespace zorvik::tools
