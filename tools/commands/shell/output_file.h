#pragma once

#include <string>
#include <string_view>

#include "platform/system_calls.h"

namespace zorvik::tools {

// Writes text as the whole of the file at path (created, or cut to it); a
// failure is a ToolFailure that names the path and the cause.
void writeOutputFile(SystemCalls& system, const std::string& path, std::string_view text);

}  // namespace zorvik::tools
