#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#include "commands/tool_services.h"

namespace zorvik::tools {

// "zrvtool (Zorvik) 1.5.0".
std::string versionLine(std::string_view program);

// Parses arguments (without the program's name). --help and --version are
// answered on out with status 0; anything the tool does not understand is
// told on err with the usage line, status 2. nullopt: go on.
std::optional<int> parseArguments(CLI::App& app, const std::vector<std::string>& arguments, std::string_view usage,
                                  ToolServices& services);

// Tells a failure on err as "program: message" and gives its status.
int reportFailure(std::string_view program, std::string_view message, ToolServices& services);

// The directory argument as the tools put file names behind it.
std::string gameDirectoryOf(const std::string& argument);

}  // namespace zorvik::tools
