#include "run/run_driver.h"

#include <new>
#include <string>

#include "buildings/building_effects.h"
#include "buildings/building_construction.h"
#include "buildings/config_report.h"
#include "buildings/status_report.h"
#include "buildings/unowned_planet_reset.h"
#include "platform/failure_numbers.h"
#include "platform/run_failure.h"
#include "run/game_directory.h"
#include "run/log_entry.h"
#include "run/parity_check.h"
#include "ships/freighter_cloaking.h"
#include "ships/random_jump.h"
#include "state/building_registry.h"
#include "state/configuration_file.h"

namespace zorvik {

namespace {

void reportFailure(RunContext& run, PlatformServices& services, int number, const std::string& detail) {
  run.console.print(" Error nr. ");
  run.console.printNumber(number);
  run.console.endLine();
  services.diagnostics.write("zorvik: " + detail + " (error " + std::to_string(number) + ")\n");
}

}  // namespace

void runPhases(RunContext& run) {
  readConfiguration(run);
  sendConfigReport(run);
  loadBuildingTables(run);
  resetUnownedPlanets(run);
  constructBuildings(run);
  sendStatusReports(run);
  applyBuildingEffects(run);
  // Both switches are read once, as readConfiguration left them.
  if (run.config.birdmenCloakFreighters == 1) cloakFreighters(run);
  if (run.config.randomJumpHull > 0) randomJump(run);
  saveBuildingTables(run);
}

int runTurn(PlatformServices& services, std::string_view tail) {
  RunContext run(services);
  run.console.endLine();
  run.console.print(" Executing Zorvik! ");
  run.console.print(" Parity check: ");
  try {
    run.gameDirectory = formGameDirectory(tail);
    if (!checkParity(run)) return 0;
    run.buildings.clear();
    run.factories.clear();
    runPhases(run);
    writeLogEntry(run);
    run.console.endLine();
  } catch (const RunFailure& failure) {
    reportFailure(run, services, failure.number(), failure.what());
  } catch (const std::bad_alloc&) {
    reportFailure(run, services, failure::kOutOfMemory, "out of memory for texts");
  }
  return 0;
}

}  // namespace zorvik
