#include <cstdio>
#include <memory>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/native_process.h"
#include "platform/random_source.h"
#include "platform/process_setup.h"
#include "run/run_driver.h"

int main(int argc, char** argv) {
  zorvik::prepareProcess();
  std::unique_ptr<zorvik::SystemCalls> system = zorvik::native::systemCalls();
  std::unique_ptr<zorvik::ConsoleSink> console = zorvik::native::standardOutput();
  zorvik::TerminalSink diagnostics(stderr, false);
  zorvik::SystemClock clock;
  zorvik::TimeMixedRandom random;
  zorvik::PlatformServices services{*system, *console, diagnostics, clock, random};
  int status = zorvik::runTurn(services, zorvik::native::commandTail(argc, argv));
  std::fflush(stdout);
  return status;
}
