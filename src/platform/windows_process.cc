#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "platform/command_tail.h"
#include "platform/native_process.h"
#include "platform/windows_console_sink.h"
#include "platform/windows_system_calls.h"
#include "platform/windows_text.h"

namespace zorvik::native {

std::unique_ptr<SystemCalls> systemCalls() { return std::make_unique<WindowsSystemCalls>(); }

void prepareProcess() {
  // Unattended hosts: a drive without its disk or a crash must end the run,
  // not wait for someone to click a dialog box away.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX | SEM_NOGPFAULTERRORBOX);
  // The console's line end is written as CR LF already; the C runtime must
  // not add a second CR.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  // The runtime has no line buffering; unbuffered output keeps the error
  // line ahead of its explanation on standard error when both share a file.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  // Nothing else to settle: a write to a pipe nobody reads fails without a
  // signal, and the run's files live in handles of their own, never in the
  // standard streams' numbers.
}

// The raw command line, not the runtime's arguments: blanks inside the tail
// stay exactly as typed.
std::string commandTail(int, const char* const*) {
  std::string tail = ansiFromWide(afterProgramName(GetCommandLineW()));
  return std::string(withoutWrappingQuotes(tail));
}

std::unique_ptr<ConsoleSink> standardOutput() {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (WindowsConsoleSink::isConsole(output)) return std::make_unique<WindowsConsoleSink>(output);
  return std::make_unique<TerminalSink>(stdout, false);
}

}  // namespace zorvik::native
