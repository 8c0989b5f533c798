#pragma once

#include <ostream>

#include "platform/clock.h"
#include "platform/random_source.h"
#include "platform/system_calls.h"

namespace zorvik::tools {

// What the tools take from the world: main hands in the real ones, tests
// hand in doubles (the clock and random source only matter to a dry run).
struct ToolServices {
  SystemCalls& system;
  Clock& clock;
  RandomSource& random;
  std::ostream& out;
  std::ostream& err;
};

// Exit statuses of the tools.
inline constexpr int kSucceeded = 0;
inline constexpr int kFailed = 1;     // a file or directory that is missing, damaged or refused
inline constexpr int kBadUsage = 2;   // arguments the tool does not understand

}  // namespace zorvik::tools
