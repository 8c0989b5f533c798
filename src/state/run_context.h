#pragma once

#include <string>

#include "hostfiles/game_folder.h"
#include "hostfiles/hull_record.h"
#include "hostfiles/message_outbox.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/folder.h"
#include "platform/platform_services.h"
#include "platform/random_source.h"
#include "state/addon_config.h"
#include "state/building_tables.h"
#include "state/run_journal.h"

namespace zorvik {

// Everything a phase may read or change. It lives for one run.
struct RunContext {
  explicit RunContext(PlatformServices& services, ChangeObserver* observer = nullptr,
                      FileSystem::Writes writes = FileSystem::Writes::heldToCommit)
      : files(services.system, observer, writes), console(services.console), clock(services.clock), random(services.random) {}
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  // Held to the commit: every phase reads and writes the images of the
  // game's files, which reach the disk together when the turn is complete.
  FileSystem files;
  // The game directory: "" (the current directory) or ending in a separator.
  Folder game = gameFolder(files, "");
  // Where the one fallback file of the run is looked for.
  Folder current{files, ""};
  MessageOutbox outbox{game};

  RunJournal journal;
  AddonConfig config;
  BuildingTable buildings;
  FactoryTable factories;
  HullRecord hullRecord;  // left by the latest hull lookup of the run

  Console console;
  Clock& clock;
  RandomSource& random;
};

}  // namespace zorvik
