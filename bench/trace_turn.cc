// Plays one turn as the program does, through a seam that writes down every
// system call, and saves that record for the floor generator.
#include <cstdio>
#include <fstream>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/random_source.h"
#include "recording_system_calls.h"
#include "run/game_directory.h"
#include "run/run_driver.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s TRACE_FILE GAME_DIRECTORY\n", argv[0]);
    return 2;
  }
  zorvik::bench::RecordingSystemCalls system;
  zorvik::TerminalSink console(stdout, false);
  zorvik::TerminalSink diagnostics(stderr, false);
  zorvik::SystemClock clock;
  zorvik::TimeMixedRandom random;
  zorvik::PlatformServices services{system, console, diagnostics, clock, random};
  // The tail is what follows the trace file, as if the program had been
  // started with it.
  zorvik::runTurn(services, zorvik::commandTail(argc - 1, argv + 1));
  std::fflush(stdout);

  std::ofstream trace(argv[1]);
  system.writeTrace(trace);
  trace.close();
  if (!trace) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
