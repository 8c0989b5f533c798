/*
 * Builds the real services, runs the tool's command on them and lets finishOutput settle the exit
 * status, so that a failure of standard output can still count after the command has ended.
 */
#include "commands/shell/tool_main.h"

#include <cerrno>
#include <iostream>
#include <memory>

#include "commands/shell/checked_output.h"
#include "platform/clock.h"
#include "platform/native_process.h"
#include "platform/random_source.h"
#include "platform/standard_streams.h"

namespace zorvik::tools {

int toolMain(std::string_view program, ToolCommand run, int argc, char** argv) {
  bool outputClosed = fillClosedStandardStreams();
  std::unique_ptr<SystemCalls> system = native::systemCalls();
  SystemClock clock;
  TimeMixedRandom random;
  CheckedOutput output(stdout);
  std::ostream out(&output);
  ToolServices services{*system, clock, random, out, std::cerr};
  // Marking the output as failed here makes the next line skip run, so a command does no work
  // whose report could not be shown.
  if (outputClosed) output.failWith(EBADF);
  int status = output.failed() ? kFailed : run(std::vector<std::string>(argv + 1, argv + argc), services);
  return finishOutput(program, status, output, services);
}

}  // namespace zorvik::tools
