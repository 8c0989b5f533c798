#include "run/run_driver.h"

#include <exception>
#include <new>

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

// Allocates nothing: it also reports a run that ran out of memory.
void reportFailure(RunContext& run, ConsoleSink& diagnostics, int number, std::string_view detail,
                   std::string_view cause = {}) {
  run.console.print(" Error nr. ");
  run.console.printNumber(number);
  run.console.endLine();
  diagnostics.write("zorvik: ");
  diagnostics.write(detail);
  diagnostics.write(cause);
  ConsoleNumber shown(number);  // kept alive: digits points into it
  std::string_view digits = shown.text();
  diagnostics.write(" (error");
  diagnostics.write(digits.substr(0, digits.size() - 1));  // without the item's trailing blank
  diagnostics.write(")\n");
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
  // The one error trap of the run: whatever ends it early ends here, and the
  // host still gets status 0 and a number to look up.
  try {
    run.game = Folder(run.files, formGameDirectory(tail));
    if (!checkParity(run)) return 0;
    run.buildings.clear();
    run.factories.clear();
    runPhases(run);
    writeLogEntry(run);
    run.console.endLine();
  } catch (const RunFailure& failure) {
    reportFailure(run, services.diagnostics, failure.number(), failure.what());
  } catch (const std::bad_alloc&) {
    reportFailure(run, services.diagnostics, failure::kOutOfMemory, "out of memory for texts");
  } catch (const std::exception& fault) {
    reportFailure(run, services.diagnostics, failure::kInternalError, "internal error: ", fault.what());
  } catch (...) {
    reportFailure(run, services.diagnostics, failure::kInternalError, "internal error of an unknown kind");
  }
  return 0;
}

}  // namespace zorvik
