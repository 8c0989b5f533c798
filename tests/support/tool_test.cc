#include "support/tool_test.h"

#include "commands/shell/zrvsetup_command.h"
#include "commands/shell/zrvtool_command.h"

namespace zorvik::testing {

namespace {

template <typename Tool>
ToolRun runTool(Tool tool, const std::vector<std::string>& arguments, SystemCalls& system, Clock& clock,
                RandomSource& random) {
  std::ostringstream out;
  std::ostringstream err;
  tools::ToolServices services{system, clock, random, out, err};
  ToolRun run;
  run.status = tool(arguments, services);
  run.out = out.str();
  run.err = err.str();
  return run;
}

}  // namespace

ToolRun ToolTest::zrvsetup(const std::vector<std::string>& arguments) {
  commit();
  return runTool(tools::runZrvsetup, arguments, system, clock, random);
}

ToolRun ToolTest::zrvtool(const std::vector<std::string>& arguments) {
  commit();  // what a test's phases wrote, as a turn leaves it
  return runTool(tools::runZrvtool, arguments, system, clock, random);
}

std::string ToolTest::withoutRoot(std::string text) const {
  for (std::size_t at = text.find(gameDirectory); at != std::string::npos; at = text.find(gameDirectory, at)) {
    text.replace(at, gameDirectory.size(), "GAME/");
  }
  return text;
}

}  // namespace zorvik::testing
