#pragma once

#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "commands/shell/command_line.h"
#include "commands/shell/tool_services.h"
#include "gamefiles/tool_failure.h"
#include "platform/run_failure.h"

namespace zorvik::tools {

// Runs a tool's command and turns whatever it raises into "program: message"
// on err and status 1; command gives the status of a command that ends.
template <typename Command>
int runGuarded(std::string_view program, ToolServices& services, Command command) {
  try {
    return command();
  } catch (const ToolFailure& failure) {
    return reportFailure(program, failure.what(), services);
  } catch (const RunFailure& failure) {
    return reportFailure(program, failure.what(), services);
  } catch (const std::bad_alloc&) {
    return reportFailure(program, "out of memory", services);
  } catch (const std::exception& fault) {
    return reportFailure(program, std::string("internal error: ") + fault.what(), services);
  }
}

}  // namespace zorvik::tools
