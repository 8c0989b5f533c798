#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/shell/tool_services.h"

namespace zorvik::tools {

inline constexpr std::string_view kZrvsetupUsage =
    "zrvsetup [--set NAME=VALUE]... [--allow-out-of-range] [--reset [--force]] [--empty-tables]\n"
    "                [--without-pdata] [--quiet] [DIR]\n"
    "       zrvsetup --set-aside-journal | --undo-journal [DIR]";
inline constexpr std::string_view kZrvtoolUsage = "zrvtool COMMAND [OPTIONS] [DIR]   (zrvtool --help lists the commands)";

struct ZrvsetupArguments {
  std::string directory = ".";
  std::vector<std::string> settings;  // NAME=VALUE, as given
  bool reset = false;
  bool force = false;
  bool emptyTables = false;
  bool withoutPlanets = false;
  bool allowOutOfRange = false;
  bool quiet = false;
  bool setAsideJournal = false;
  bool undoJournal = false;
};

struct ZrvtoolArguments {
  std::string command;  // config, buildings, messages, log, check, run, turn, guide or sample
  std::string directory = ".";
  std::vector<std::string> directories;  // check and run: each game, in order; none is the current directory
  bool json = false;
  bool quiet = false;                 // run
  bool again = false;                 // run
  std::optional<int> player;          // messages
  std::optional<std::int64_t> last;   // log
  bool lowerCase = false;             // sample
  std::string format = "text";        // guide
  std::optional<int> hook;            // guide
  std::optional<std::string> output;  // guide
};

// The command lines of both tools, parsed in this one place: --help and
// --version are answered on out with status 0, and anything a tool does not
// understand is told on err with the usage line, status 2. nullopt: go on.
std::optional<int> parseZrvsetupArguments(const std::vector<std::string>& arguments, ZrvsetupArguments& parsed,
                                          ToolServices& services);
std::optional<int> parseZrvtoolArguments(const std::vector<std::string>& arguments, ZrvtoolArguments& parsed,
                                         ToolServices& services);

// Tells a failure on err as "program: message" and gives its status.
int reportFailure(std::string_view program, std::string_view message, ToolServices& services);
// Tells bad usage on err with the usage line and gives its status.
int reportBadUsage(std::string_view program, std::string_view message, std::string_view usage, ToolServices& services);

// The directory argument as the tools put file names behind it.
std::string gameDirectoryOf(const std::string& argument);

}  // namespace zorvik::tools
