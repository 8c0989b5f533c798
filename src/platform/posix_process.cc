/*
 * Gives the POSIX answers to what a program needs from its platform; isatty on the descriptor
 * behind stdout decides whether the sink is told it writes to a terminal.
 */
#include <unistd.h>

#include <cstdio>

#include "platform/command_tail.h"
#include "platform/native_process.h"
#include "platform/posix_system_calls.h"

namespace zorvik::native {

std::unique_ptr<SystemCalls> systemCalls() { return std::make_unique<PosixSystemCalls>(); }

std::string commandTail(int argumentCount, const char* const* arguments) {
  return joinedArguments(argumentCount, arguments);
}

std::unique_ptr<ConsoleSink> standardOutput() {
  return std::make_unique<TerminalSink>(stdout, isatty(fileno(stdout)) == 1);
}

}  // namespace zorvik::native
