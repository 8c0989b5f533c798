#pragma once

#include <string>
#include <vector>

#include "commands/shell/tool_services.h"

namespace zorvik::tools {

// zrvsetup [OPTIONS] [DIR], with the arguments after the program's name.
// Returns the exit status.
int runZrvsetup(const std::vector<std::string>& arguments, ToolServices& services);

}  // namespace zorvik::tools
