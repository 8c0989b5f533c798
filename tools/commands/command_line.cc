#include "commands/command_line.h"

#include <algorithm>

namespace zorvik::tools {

std::string versionLine(std::string_view program) {
  return std::string(program) + " (Zorvik) " + ZORVIK_VERSION;
}

std::optional<int> parseArguments(CLI::App& app, const std::vector<std::string>& arguments, std::string_view usage,
                                  ToolServices& services) {
  // CLI11 takes a vector of arguments last first.
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::Success& answered) {  // --help or --version
    app.exit(answered, services.out, services.err);
    return kSucceeded;
  } catch (const CLI::ParseError& error) {
    services.err << app.get_name() << ": " << error.what() << "\n"
                 << "usage: " << usage << "\n"
                 << "Try '" << app.get_name() << " --help' for more.\n";
    return kBadUsage;
  }
  return std::nullopt;
}

int reportFailure(std::string_view program, std::string_view message, ToolServices& services) {
  services.err << program << ": " << message << "\n";
  return kFailed;
}

std::string gameDirectoryOf(const std::string& argument) {
  if (argument.empty() || argument == ".") return "";
  return argument.back() == '/' ? argument : argument + "/";
}

}  // namespace zorvik::tools
