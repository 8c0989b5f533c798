#pragma once

namespace zorvik::tools {

// While one lives, SIGINT, SIGTERM and SIGHUP only mark the run as
// interrupted: the tool then stops at its next check (throwIfInterrupted),
// its destructors remove what it made, and when the last guard goes the
// signal is raised again with its default action, so the caller sees the
// tool ended by it.
class InterruptionGuard {
 public:
  InterruptionGuard();
  InterruptionGuard(const InterruptionGuard&) = delete;
  InterruptionGuard& operator=(const InterruptionGuard&) = delete;
  ~InterruptionGuard();

  // A ToolFailure once a signal has come.
  static void throwIfInterrupted();
};

}  // namespace zorvik::tools
