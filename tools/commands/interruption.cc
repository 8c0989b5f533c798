#include "commands/interruption.h"

#include <array>
#include <csignal>
#include <string>

#include "gamefiles/tool_failure.h"

namespace zorvik::tools {

namespace {

#ifdef SIGHUP
constexpr std::array<int, 3> kSignals{SIGINT, SIGTERM, SIGHUP};
#else
constexpr std::array<int, 2> kSignals{SIGINT, SIGTERM};
#endif

volatile std::sig_atomic_t gSignal = 0;
int gGuards = 0;
// A signal that was ignored before (nohup) stays ignored.
std::array<bool, kSignals.size()> gIgnored{};

extern "C" void noteSignal(int number) { gSignal = number; }

}  // namespace

InterruptionGuard::InterruptionGuard() {
  if (gGuards++ > 0) return;
  gSignal = 0;
  for (std::size_t k = 0; k < kSignals.size(); ++k) {
    gIgnored[k] = std::signal(kSignals[k], noteSignal) == SIG_IGN;
    if (gIgnored[k]) std::signal(kSignals[k], SIG_IGN);
  }
}

InterruptionGuard::~InterruptionGuard() {
  if (--gGuards > 0) return;
  for (std::size_t k = 0; k < kSignals.size(); ++k) std::signal(kSignals[k], gIgnored[k] ? SIG_IGN : SIG_DFL);
  int number = gSignal;
  if (number != 0) std::raise(number);
}

void InterruptionGuard::throwIfInterrupted() {
  int number = gSignal;
  if (number != 0) throw ToolFailure("interrupted by signal " + std::to_string(number) + "; the temporary copy is removed");
}

}  // namespace zorvik::tools
