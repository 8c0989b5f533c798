#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "commands/shell/tool_services.h"

namespace zorvik::tools {

using ToolCommand = int (*)(const std::vector<std::string>& arguments, ToolServices& services);

// What both tools' mains do: hand the real services to run, on a standard
// output whose failure is the tool's failure. A closed standard output is
// refused before anything else happens.
int toolMain(std::string_view program, ToolCommand run, int argc, char** argv);

}  // namespace zorvik::tools
