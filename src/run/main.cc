#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/native_process.h"
#include "platform/platform_conventions.h"
#include "platform/random_source.h"
#include "platform/process_setup.h"
#include "run/command_words.h"
#include "run/licence.h"
#include "run/run_driver.h"

namespace {

constexpr const char* kHelp =
    "Usage: zorvik [GAMEDIR]\n"
    "Plays one turn of the Zorvik add-on on the game in GAMEDIR (default: the current\n"
    "directory): rewrites the host's files there, answers the players through the\n"
    "host's outbox and appends an entry to ZORVIK.LOG. The game is set up first with\n"
    "zrvsetup. The exit status is 0 in every case; the console tells how the turn\n"
    "went. For a status a script can test and a dated summary line, use\n"
    "zrvtool run GAMEDIR. See zorvik(1).\n";

// Lines end as the console's do.
void printLines(std::string_view text) {
  for (char c : text) {
    if (c == '\n') {
      std::fwrite(zorvik::kNativeLineEnd.data(), 1, zorvik::kNativeLineEnd.size(), stdout);
    } else {
      std::fputc(c, stdout);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  zorvik::prepareProcess();
  std::unique_ptr<zorvik::SystemCalls> system = zorvik::native::systemCalls();
  std::string tail = zorvik::native::commandTail(argc, argv);
  if (std::optional<zorvik::CommandWord> word = zorvik::commandWordOf(tail, *system)) {
    if (*word == zorvik::CommandWord::help) {
      printLines(kHelp);
    } else {
      printLines(std::string("zorvik (Zorvik) " ZORVIK_VERSION "\n") + std::string(zorvik::kLicenceNotice) + "\n");
    }
    std::fflush(stdout);
    return 0;
  }
  std::unique_ptr<zorvik::ConsoleSink> console = zorvik::native::standardOutput();
  zorvik::TerminalSink diagnostics(stderr, false);
  zorvik::SystemClock clock;
  zorvik::TimeMixedRandom random;
  zorvik::PlatformServices services{*system, *console, diagnostics, clock, random};
  // However the turn ended, the host's script goes on: the console and
  // standard error tell the outcome, zrvtool run gives it as a status.
  zorvik::runTurn(services, tail);
  std::fflush(stdout);
  return 0;
}
