#pragma once

#include <string>

#include "hostfiles/hull_record.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/random_source.h"
#include "platform/system_calls.h"
#include "run/run_journal.h"
#include "state/addon_config.h"
#include "state/building_tables.h"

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

// Everything a phase may read or change. It lives for one run.
struct RunContext {
  explicit RunContext(PlatformServices& services)
      : files(services.system), console(services.console), clock(services.clock), random(services.random) {}

  std::string gameDirectory;  // "" (the current directory) or ending in '/'
  RunJournal journal;
  AddonConfig config;
  BuildingTable buildings;
  FactoryTable factories;
  HullRecord hullRecord;  // left by the latest hull lookup of the run

  FileSystem files;
  Console console;
  Clock& clock;
  RandomSource& random;
};

}  // namespace zorvik
