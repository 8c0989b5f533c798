#pragma once

#include <string>
#include <vector>

#include "commands/shell/tool_services.h"

namespace zorvik::tools {

// zrvtool COMMAND [OPTIONS] [DIR], with the arguments after the program's
// name. Returns the exit status.
int runZrvtool(const std::vector<std::string>& arguments, ToolServices& services);

}  // namespace zorvik::tools
