#include <windows.h>

#include <cstdio>

#include "platform/command_tail.h"
#include "platform/native_process.h"
#include "platform/windows_console_sink.h"
#include "platform/windows_system_calls.h"
#include "platform/windows_text.h"

namespace zorvik::native {

std::unique_ptr<SystemCalls> systemCalls() { return std::make_unique<WindowsSystemCalls>(); }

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
