#include <unistd.h>

#include <cstdio>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/random_source.h"
#include "platform/posix_system_calls.h"
#include "platform/process_setup.h"
#include "run/game_directory.h"
#include "run/run_driver.h"

int main(int argc, char** argv) {
  zorvik::prepareProcess();
  // Whole lines go out at once, so that when both streams end up in one file
  // the explanation on standard error follows the error line it explains.
  std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
  zorvik::PosixSystemCalls system;
  zorvik::TerminalSink console(stdout, isatty(fileno(stdout)) == 1);
  zorvik::TerminalSink diagnostics(stderr, false);
  zorvik::SystemClock clock;
  zorvik::TimeMixedRandom random;
  zorvik::PlatformServices services{system, console, diagnostics, clock, random};
  int status = zorvik::runTurn(services, zorvik::commandTail(argc, argv));
  std::fflush(stdout);
  return status;
}
