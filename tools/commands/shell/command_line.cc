/*
 * Turns the words of a command line into the argument structs of zrvsetup and zrvtool, and words
 * the complaint when they do not fit. Each parser declares its options on a CLI11 app that writes
 * straight into parsed, then hands the app to parse() with a function that looks for a better
 * explanation than CLI11's. Unknown words are let through and fetched with remaining(), so that
 * strayProblem() and commandProblem() can name them. A result of std::nullopt means go on; a
 * status means the tool ends, with everything already printed.
 */
#include "commands/shell/command_line.h"

// The one file that includes CLI11: the library is large and header-only.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <functional>

#include "commands/shell/suggestion.h"
#include "platform/byte_text.h"
#include "platform/platform_conventions.h"
#include "run/licence.h"

namespace zorvik::tools {

namespace {

std::string versionLine(std::string_view program) {
  return std::string(program) + " (Zorvik) " + ZORVIK_VERSION + "\n" + std::string(kLicenceNotice);
}

// CLI11 reads "0x3" as hex and "010" as octal, and saturates what its type
// cannot hold; a host means decimal, and a number out of range is refused.
// The text is rewritten to plain decimal before CLI11 converts it.
CLI::Validator decimalIn(std::int64_t low, std::int64_t high) {
  std::string range = std::to_string(low) + " ... " + std::to_string(high);
  return CLI::Validator(
      [low, high, range](std::string& text) -> std::string {
        // An empty result accepts the text. "+7" becomes "7" and "010" becomes "10", while "0x3"
        // is refused for its x. The options attach this with transform(), because check() would
        // throw the rewritten text away.
        bool negative = text.starts_with('-');
        std::string_view digits = text;
        if (negative || text.starts_with('+')) digits.remove_prefix(1);
        bool decimal = !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) {
          return c >= '0' && c <= '9';
        });
        if (!decimal) return "'" + text + "' is not a number";
        std::int64_t magnitude = 0;
        // The sign is left out here and put back below; a magnitude that fits std::int64_t can be
        // negated without overflow.
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
        std::int64_t value = negative ? -magnitude : magnitude;
        // The error has to be tested as well as the range: 99999999999999999999 does not fit and
        // leaves magnitude at 0, which a range starting at 0 would accept.
        if (error != std::errc() || value < low || value > high) return "must lie in " + range + ", not " + text;
        // digits points into text, so it must not be used after this assignment; the messages
        // above quote the text as it was typed.
        text = std::to_string(value);
        return {};
      },
      "");
}

// CLI11 keeps long names without their dashes, so they are put back to compare with what was
// typed. Short names are left out and are not suggested.
std::vector<std::string> longOptionsOf(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::Option* option : app.get_options()) {
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
  }
  return names;
}

std::vector<const CLI::App*> commandsOf(const CLI::App& app) {
  // With a filter CLI11 gives every subcommand that was declared; without one, as
  // parseZrvtoolArguments() calls it, only those the command line used.
  return app.get_subcommands([](const CLI::App*) { return true; });
}

std::string commandList(const CLI::App& app) {
  std::string list;
  for (const CLI::App* command : commandsOf(app)) list += (list.empty() ? "" : ", ") + command->get_name();
  return list;
}

// A lone "-" counts as an ordinary word.
bool looksLikeOption(const std::string& argument) { return argument.size() > 1 && argument[0] == '-'; }

// "--last=3" gives "--last"; without an equals sign find() gives npos and the whole word is kept.
std::string optionName(const std::string& argument) { return argument.substr(0, argument.find('=')); }

// What is wrong with the arguments that app (a tool, or the command of one)
// did not take, if any; options are named before other words, because a
// stray option may have made a later word look like one too many.
std::optional<std::string> strayProblem(const CLI::App& app, const CLI::App* tool) {
  std::vector<std::string> strays = app.remaining();
  if (strays.empty()) return std::nullopt;
  auto option = std::find_if(strays.begin(), strays.end(), looksLikeOption);
  std::string where = tool == nullptr ? "" : " for " + app.get_name();
  if (option == strays.end()) {
    return "unexpected argument '" + strays.front() + "': " + app.get_name() + " takes one directory" +
           (tool == nullptr ? "" : " (check and run take several)");
  }
  std::string name = optionName(*option);
  // An option that belongs to another command gets a message naming the first one declared with
  // it: config --last=3 gives "config does not take --last (log does)". Only an option that no
  // other command has goes on to the spelling suggestion.
  if (tool != nullptr) {
    for (const CLI::App* other : commandsOf(*tool)) {
      if (other != &app && other->get_option_no_throw(name) != nullptr) {
        return app.get_name() + " does not take " + name + " (" + other->get_name() + " does)";
      }
    }
  }
  return "unknown option '" + name + "'" + where + suggestion(name, longOptionsOf(app));
}

// The problem of a command line that names no command, or a wrong one.
std::string commandProblem(const CLI::App& app) {
  std::vector<std::string> strays = app.remaining();
  if (strays.empty()) return "a command is required; the commands: " + commandList(app);
  const std::string& first = strays.front();
  if (looksLikeOption(first)) {
    // An option typed before its command stays with the tool, which does not know it. In "zrvtool
    // --json config" a command does take --json, so the answer is where to put it, not that it is
    // unknown.
    std::string name = optionName(first);
    for (const CLI::App* command : commandsOf(app)) {
      if (command->get_option_no_throw(name) != nullptr) return name + " goes after the command";
    }
    return "unknown option '" + name + "'" + suggestion(name, longOptionsOf(app));
  }
  std::vector<std::string> names;
  for (const CLI::App* command : commandsOf(app)) names.push_back(command->get_name());
  return "unknown command '" + first + "'" + suggestion(first, names) + "\nthe commands: " + commandList(app);
}

// problem: what is wrong once CLI11 has taken what it understands, if
// anything; it goes before CLI11's own complaint, which tends to be about a
// consequence (a directory given twice, a required flag not seen).
std::optional<int> parse(CLI::App& app, const std::vector<std::string>& arguments, std::string_view usage,
                         ToolServices& services, const std::function<std::optional<std::string>()>& problem) {
  // CLI11 takes a vector of arguments last first.
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  std::optional<std::string> found;
  try {
    // Values reach the caller's struct during this call, before problem() has its say, so parsed
    // may be partly filled when a status is returned. Callers should read it only after
    // std::nullopt.
    app.parse(reversed);
    found = problem();
  } catch (const CLI::Success& answered) {  // --help or --version
    // CLI::Success is itself a CLI::ParseError, so its handler must stay the first of the two, or
    // --help would end as bad usage.
    app.exit(answered, services.out, services.err);
    return kSucceeded;
  } catch (const CLI::ParseError& error) {
    // problem() is asked after a failed parse too, so it must cope with an app that is only partly
    // filled. "sample --bogus" also lacks its DIR, but the message is about --bogus; CLI11's text
    // is used when problem() finds nothing.
    found = problem().value_or(error.what());
  }
  if (!found) return std::nullopt;
  reportBadUsage(app.get_name(), *found, usage, services);
  services.err << "Try '" << app.get_name() << " --help' for more.\n";
  return kBadUsage;
}

}  // namespace

std::optional<int> parseZrvsetupArguments(const std::vector<std::string>& arguments, ZrvsetupArguments& parsed,
                                          ToolServices& services) {
  CLI::App app("Sets a game up for Zorvik: creates the add-on's state files ZORVIK.DAT, ZORVIK2.DAT and ZORVIK.CFG "
               "where they are missing (never overwriting one) and changes settings of ZORVIK.CFG.",
               "zrvsetup");
  app.allow_extras();
  app.set_version_flag("--version", versionLine("zrvsetup"), "Show the version and end");
  app.add_option("DIR", parsed.directory, "The game directory (default: the current directory)");
  // One word for each --set: an option that collects a list would otherwise also take the words
  // after it, and in "--set NAME=5 game" the directory would be lost to it.
  CLI::Option* set = app.add_option("--set", parsed.settings, "Set a field of ZORVIK.CFG, by its name as zrvtool config shows it; repeatable")
      ->type_name("NAME=VALUE")
      ->allow_extra_args(false);
  CLI::Option* reset = app.add_flag(
      "--reset", parsed.reset, "Start the building tables afresh, keeping the old ones as ZORVIK.BAK and ZORVIK2.BAK");
  CLI::Option* force =
      app.add_flag("--force", parsed.force, "With --reset: replace backups that an earlier reset left")->needs(reset);
  CLI::Option* setAside = app.add_flag(
      "--set-aside-journal", parsed.setAsideJournal,
      "Keep the game as it is now: say what the journal ZORVIK.JNL of an interrupted turn holds, then move it to the "
      "first free name of ZORVIK.J01 ... ZORVIK.J99");
  CLI::Option* undo = app.add_flag(
      "--undo-journal", parsed.undoJournal,
      "Put back what the interrupted turn changed, even in files that changed since: first lists what it overwrites "
      "or cuts away that the interrupted turn did not write (another program's bytes, messages appended after the "
      "turn's), which is lost; then removes ZORVIK.JNL");
  CLI::Option* emptyTables = app.add_flag(
      "--empty-tables", parsed.emptyTables,
      "Create empty building tables even in a game that has played (a log with entries, or planets carrying a "
      "building's confirmation code), forgetting every building of the game");
  CLI::Option* withoutPlanets = app.add_flag(
      "--without-pdata", parsed.withoutPlanets,
      "Set up a directory in which no PDATA.HST is found (before the host has written the game's files)");
  // Refused without --set, as there would be no value for it to let through.
  CLI::Option* outOfRange = app.add_flag(
      "--allow-out-of-range", parsed.allowOutOfRange,
      "Write --set values outside the range in which the rules give the field a sensible meaning")
      ->needs(set);
  CLI::Option* quiet = app.add_flag("--quiet", parsed.quiet, "Leave out the lines of files left as they are");
  // The journal flags go with a directory and nothing else. A new option has to join this list, or
  // it would be accepted beside them without a word.
  for (CLI::Option* journal : {setAside, undo}) {
    for (CLI::Option* other : {set, reset, force, emptyTables, withoutPlanets, outOfRange, quiet}) journal->excludes(other);
  }
  setAside->excludes(undo);
  return parse(app, arguments, kZrvsetupUsage, services, [&]() -> std::optional<std::string> {
    // --set NAME VALUE: the value became the directory, or a word too many.
    for (std::size_t k = 0; k + 1 < arguments.size(); ++k) {
      // Looks at the words as typed, since the parsed result no longer shows which word followed
      // --set. A --set at the very end has no next word, and the loop stops before it.
      const std::string& setting = arguments[k + 1];
      if (arguments[k] != "--set" || setting.find('=') != std::string::npos || looksLikeOption(setting)) continue;
      // Only a number is taken for the value. "--set NAME 5" is answered with "use --set NAME=5",
      // but in "--set NAME game" the last word may well be the directory, so the answer is "use
      // --set NAME=VALUE".
      bool valueFollows = k + 2 < arguments.size() && !looksLikeOption(arguments[k + 2]) &&
                          arguments[k + 2].find_first_not_of("+-0123456789") == std::string::npos;
      return "use --set " + setting + "=" + (valueFollows ? arguments[k + 2] : std::string("VALUE")) +
             ", not --set " + setting + (valueFollows ? " " + arguments[k + 2] : std::string());
    }
    return strayProblem(app, nullptr);
  });
}

std::optional<int> parseZrvtoolArguments(const std::vector<std::string>& arguments, ZrvtoolArguments& parsed,
                                         ToolServices& services) {
  CLI::App app("Looks into a Zorvik game without changing it: its configuration, buildings, outbox and log, a "
               "check before a turn, a dry run of the next turn, and the players' guide. Also plays a turn for a "
               "script (run) and writes the sample game.",
               "zrvtool");
  app.set_version_flag("--version", versionLine("zrvtool"), "Show the version and end");
  // Words it does not know are kept, to be named with a better word than CLI11's.
  app.allow_extras();
  bool dryRun = false;  // the one way to run turn, so required
  // Decides where DIR ends up: several fills parsed.directories, the other two fill
  // parsed.directory, so the caller has to read the one that suits parsed.command.
  enum class Directories { one, required, several };
  // Declares a command with what they all share, and returns it so that the caller can add options
  // of its own. Subcommands take over allow_extras() from the app as they are created, so it has
  // to be set before the first call.
  auto command = [&](const std::string& name, const std::string& what, Directories directories = Directories::one) {
    CLI::App* sub = app.add_subcommand(name, what);
    if (directories == Directories::several) {
      sub->add_option("DIR", parsed.directories,
                      "The game directories, each tried even when another fails (default: the current directory)");
    } else {
      CLI::Option* directory = sub->add_option("DIR", parsed.directory,
                                               directories == Directories::required
                                                   ? "The directory to write into"
                                                   : "The game directory (default: the current directory)");
      if (directories == Directories::required) directory->required();
    }
    sub->add_flag("--json", parsed.json, "Print one JSON document with the same facts");
    // name is captured by value: the callback runs during parse(), when the string passed to this
    // call is gone.
    sub->parse_complete_callback([&parsed, name] { parsed.command = name; });
    return sub;
  };
  command("config", "The 25 fields of ZORVIK.CFG by name, with what players see");
  command("buildings", "Every planet with buildings, and the totals per kind");
  // The option belongs to this command alone, so strayProblem() can point to messages when
  // --player is given to another.
  command("messages", "The messages waiting in the host's outbox")
      ->add_option("--player", parsed.player, "Only the messages to this player (1 ... 11)")
      ->type_name("PLAYER")
      ->transform(decimalIn(1, 11));
  command("log", "The entries of ZORVIK.LOG: date, actions, status")
      ->add_option("--last", parsed.last, "Only the last N entries (0 ... 2147483647)")
      ->type_name("N")
      ->transform(decimalIn(0, 2147483647));
  command("check",
          "Whether the next turn would run: every file it uses, and what a host should know (status 1 when it "
          "would stop)",
          Directories::several);
  CLI::App* run = command("run",
                          "Play the real turn, as zorvik does, and end with status 0 only when it completed; one "
                          "summary line per game with the local date and time",
                          Directories::several);
  run->add_flag("--quiet", parsed.quiet, "Print only the summary line of each game, not the turn's console");
  run->add_flag("--again", parsed.again,
                "Play the turn even when a turn already ran on the host files as they are now");
  command("turn",
          "With --dry-run: run the next turn on a copy and tell what it would change (status 1 when it would stop "
          "before its end)")
      ->add_flag("--dry-run", dryRun, "Run the turn on a temporary copy; the game is not touched")
      ->required();
  CLI::App* guide = command("guide",
                            "The players' guide of the game: its friendly codes, and what each building costs and "
                            "does in this game's numbers");
  // The text goes on unchanged, so check() is enough here; the comparison is exact, and "HTML" is
  // refused.
  guide->add_option("--format", parsed.format, "text (the default), markdown, html or fcodes")
      ->type_name("FORMAT")
      ->check(CLI::IsMember({"text", "markdown", "html", "fcodes"}));
  guide->add_option("--hook", parsed.hook, "Where the host runs Zorvik: 1 (first add-on slot) or 2 (second)")
      ->type_name("1|2")
      ->transform(decimalIn(1, 2));
  guide->add_option("--output", parsed.output, "Write to FILE instead of standard output")->type_name("FILE");
  command("sample", "Write the sample game's host files into a new or empty DIR", Directories::required)
      ->add_flag("--lower-case", parsed.lowerCase, "Name the files in lower case, as many Linux hosts do");
  return parse(app, arguments, kZrvtoolUsage, services, [&]() -> std::optional<std::string> {
    std::vector<CLI::App*> chosen = app.get_subcommands();
    // A word left with the tool itself stood before any command, so it is explained first, even
    // when a later word names a command that exists.
    if (chosen.empty() || !app.remaining().empty()) return commandProblem(app);
    return strayProblem(*chosen.front(), &app);
  });
}

// Returns the status as well, so that a caller can print and end in one statement.
int reportFailure(std::string_view program, std::string_view message, ToolServices& services) {
  services.err << program << ": " << message << "\n";
  return kFailed;
}

// The message may run over several lines, as the one with the list of commands does; the usage
// follows on a line of its own.
int reportBadUsage(std::string_view program, std::string_view message, std::string_view usage, ToolServices& services) {
  services.err << program << ": " << message << "\nusage: " << usage << "\n";
  return kBadUsage;
}

std::string gameDirectoryOf(const std::string& argument) {
  // The current directory becomes "", so that directory plus file name is a path in either case:
  // "" gives plain ZORVIK.JNL, and other directories bring their own separator.
  if (argument.empty() || argument == ".") return "";
  return withSeparator(argument);
}

}  // namespace zorvik::tools
