// Plays one turn through a seam that writes down every system call, and saves
// that record. With --rules, it plays only what the rules do, in the run
// driver's order, without the journal and the lock that guard a turn: the
// record of the rules' own traffic, from which the floor is made.
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/command_tail.h"
#include "platform/console.h"
#include "platform/random_source.h"
#include "recording_system_calls.h"
#include "run/game_directory.h"
#include "run/log_entry.h"
#include "run/parity_check.h"
#include "run/run_driver.h"

namespace {

// The steps of a completed turn, as runTurn takes them. A failure ends the
// program: a floor is made from a completed turn only.
bool playRules(zorvik::PlatformServices& services, std::string_view tail) {
  zorvik::RunContext run(services);
  run.game = zorvik::gameFolder(run.files, zorvik::formGameDirectory(tail));
  if (zorvik::checkParity(run) != zorvik::ParityStop::none) return false;
  run.buildings.clear();
  run.factories.clear();
  zorvik::runPhases(run);
  zorvik::writeLogEntry(run);
  run.files.commitImages();
  run.console.endLine();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bool rulesOnly = argc > 1 && std::strcmp(argv[1], "--rules") == 0;
  int first = rulesOnly ? 2 : 1;
  if (argc < first + 2) {
    std::fprintf(stderr, "usage: %s [--rules] TRACE_FILE GAME_DIRECTORY\n", argv[0]);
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
  std::string tail = zorvik::joinedArguments(argc - first, argv + first);
  if (rulesOnly) {
    try {
      if (!playRules(services, tail)) return 1;
    } catch (const std::exception& failure) {
      std::fprintf(stderr, "%s: %s\n", argv[0], failure.what());
      return 1;
    }
  } else {
    zorvik::runTurn(services, tail);
  }
  std::fflush(stdout);

  std::ofstream trace(argv[first]);
  system.writeTrace(trace);
  trace.close();
  if (!trace) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[first]);
    return 1;
  }
  return 0;
}
