#pragma once

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/random_source.h"
#include "platform/system_calls.h"

namespace zorvik {

// The operating system as a run uses it. main hands in the real services;
// tests hand in doubles.
struct PlatformServices {
  SystemCalls& system;
  ConsoleSink& console;
  ConsoleSink& diagnostics;  // standard error: plain words when a run fails
  Clock& clock;
  RandomSource& random;
};

}  // namespace zorvik
