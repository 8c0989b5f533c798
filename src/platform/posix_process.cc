#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "platform/command_tail.h"
#include "platform/native_process.h"
#include "platform/posix_system_calls.h"

namespace zorvik::native {

std::unique_ptr<SystemCalls> systemCalls() { return std::make_unique<PosixSystemCalls>(); }

void prepareProcess() {
  // A host whose collector of our output has gone must still get status 0,
  // not a death by signal: console text is a courtesy, the turn is the work.
  std::signal(SIGPIPE, SIG_IGN);
  // Whole lines go out at once, so that when both streams end up in one file
  // the explanation on standard error follows the error line it explains.
  std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
}

std::string commandTail(int argumentCount, const char* const* arguments) {
  return joinedArguments(argumentCount, arguments);
}

std::unique_ptr<ConsoleSink> standardOutput() {
  return std::make_unique<TerminalSink>(stdout, isatty(fileno(stdout)) == 1);
}

}  // namespace zorvik::native
