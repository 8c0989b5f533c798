#include "run/run_driver.h"

#include <exception>
#include <new>
#include <optional>
#include <string>

#include "buildings/building_effects.h"
#include "buildings/building_construction.h"
#include "buildings/config_report.h"
#include "buildings/status_report.h"
#include "buildings/unowned_planet_reset.h"
#include "hostfiles/game_folder.h"
#include "platform/byte_text.h"
#include "platform/directory_lock.h"
#include "platform/failure_numbers.h"
#include "platform/run_failure.h"
#include "run/game_directory.h"
#include "run/log_entry.h"
#include "run/parity_check.h"
#include "ships/freighter_cloaking.h"
#include "ships/random_jump.h"
#include "journal/change_journal.h"
#include "journal/interrupted_turn.h"
#include "state/building_registry.h"
#include "state/friendly_codes.h"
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

// The cause for the caller; a run out of memory keeps none.
void keepCause(TurnOutcome& outcome, std::string_view detail, std::string_view cause = {}) {
  try {
    outcome.failure.assign(detail);
    outcome.failure.append(cause);
  } catch (const std::bad_alloc&) {
    outcome.failure.clear();
  }
}

// A time the file system or the user's rights refuse to set leaves the
// bytes as they were all the same: told, never a reason to stop.
void warnOfTimes(const std::vector<std::string>& timesNotPutBack, ConsoleSink& diagnostics) {
  for (const std::string& refused : timesNotPutBack) {
    diagnostics.write("zorvik: warning: ");
    diagnostics.write(refused);
    diagnostics.write("; its bytes are as before the run, its time is the cut-off run's\n");
  }
}

// After the trap: the game goes back to what it was before the run.
void undoFailedTurn(ChangeJournal& journal, ConsoleSink& diagnostics) {
  JournalStage before = journal.stage();
  if (before != JournalStage::creating && before != JournalStage::open) return;
  try {
    std::vector<std::string> timesNotPutBack = journal.undo();
    diagnostics.write("zorvik: nothing of this turn is kept: every file is as it was before the run\n");
    warnOfTimes(timesNotPutBack, diagnostics);
    return;
  } catch (const RunFailure& failure) {
    diagnostics.write("zorvik: cannot put the game back (");
    diagnostics.write(failure.what());
    diagnostics.write(")");
  } catch (const std::exception& fault) {
    diagnostics.write("zorvik: cannot put the game back (internal error: ");
    diagnostics.write(fault.what());
    diagnostics.write(")");
  } catch (...) {
    diagnostics.write("zorvik: cannot put the game back");
  }
  if (journal.stage() == JournalStage::undone) {
    diagnostics.write("; every file is as it was before the run, but the journal's removal may not be on the disk\n");
  } else if (journal.stage() == JournalStage::open) {
    diagnostics.write("; ZORVIK.JNL stays, and the next run finishes putting the game back\n");
  } else {
    // Only the journal's first bytes were written: no file of the game changed.
    diagnostics.write("; no file of the game was changed, and the unfinished ZORVIK.JN~ goes with the next run\n");
  }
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
  if (cloakingIsOn(run.config)) cloakFreighters(run);
  if (randomJumpIsOn(run.config)) randomJump(run);
  saveBuildingTables(run);
}

TurnOutcome runTurn(PlatformServices& services, std::string_view tail, const TurnHooks& hooks) {
  // The journal's own way to the files, which it is not told of; the run's
  // tells it of every change from its first.
  FileSystem journalFiles(services.system);
  ChangeJournal journal(journalFiles, services.system);
  // Without its commit the run changes nothing on the disk: no journal.
  bool committed = !hooks.withoutCommit;
  RunContext run(services, committed ? &journal : nullptr,
                 committed ? FileSystem::Writes::heldToCommit : FileSystem::Writes::neverCommitted);
  TurnOutcome outcome;
  run.console.endLine();
  run.console.print(" Executing Zorvik! ");
  run.console.print(" Parity check: ");
  std::optional<DirectoryLock> lock;
  // The one error trap of the run: whatever ends it early ends here, the turn
  // is undone, and the host still gets status 0 and a number to look up.
  try {
    if (tail.size() > kMaximumTextLength) {
      throw RunFailure(failure::kTextTooLong, "the command tail is longer than " +
                                                  std::to_string(kMaximumTextLength) + " bytes");
    }
    run.game = gameFolder(run.files, formGameDirectory(tail));
    lock.emplace(services.system, run.game.path());
    // A game in the current directory, named by its path, is one directory
    // under one name: the fallback to the current directory sees a file the
    // turn removed there as gone, though the removal waits for the commit.
    if (run.files.isCurrentDirectory(run.game.path())) run.current = Folder(run.files, run.game.path());
    // A file system of its own: what the undo puts back (times included)
    // must not stay behind as what the journal takes for a first open.
    // Without a commit, the undo is held in the run's own images instead.
    FileSystem recoveryFiles(services.system);
    std::vector<std::string> timesNotPutBack;
    if (undoInterruptedTurn(committed ? recoveryFiles : run.files, run.game.path(), RecoveryMode::onlyWhenUntouched,
                            &timesNotPutBack)) {
      services.diagnostics.write("zorvik: an earlier run was cut off in the middle of a turn; the game is put back "
                                 "as it was before that run\n");
      warnOfTimes(timesNotPutBack, services.diagnostics);
      if (hooks.recovered) hooks.recovered(run.files);
    }
    if (hooks.admit && !hooks.admit()) {
      outcome.end = TurnEnd::notAdmitted;
      outcome.journalStage = journal.stage();
      return outcome;
    }
    journal.begin(run.game.path(), run.current.path());
    outcome.parityStop = checkParity(run);
    bool passed = outcome.parityStop == ParityStop::none;
    if (passed) {
      run.buildings.clear();
      run.factories.clear();
      runPhases(run);
      writeLogEntry(run);
    }
    if (committed) run.files.commitImages();
    // Once the journal is gone the turn stands: what fails after that is
    // told, and the console ends as after any completed turn.
    if (std::string warning = committed ? journal.commit() : std::string(); !warning.empty()) {
      services.diagnostics.write("zorvik: the turn is complete; ");
      services.diagnostics.write(warning);
      services.diagnostics.write("\n");
    }
    if (passed || outcome.parityStop == ParityStop::movedAside) run.console.endLine();
    outcome.end = passed ? TurnEnd::completed : TurnEnd::stoppedAtParity;
    outcome.journalStage = journal.stage();
    outcome.actions = run.journal.actionCount;
    outcome.messages = run.outbox.sent();
  } catch (const RunFailure& failure) {
    reportFailure(run, services.diagnostics, failure.number(), failure.what());
    outcome.failureNumber = failure.number();
    keepCause(outcome, failure.what());
  } catch (const std::bad_alloc&) {
    reportFailure(run, services.diagnostics, failure::kOutOfMemory, "out of memory for texts");
    outcome.failureNumber = failure::kOutOfMemory;
  } catch (const std::exception& fault) {
    reportFailure(run, services.diagnostics, failure::kInternalError, "internal error: ", fault.what());
    outcome.failureNumber = failure::kInternalError;
    keepCause(outcome, "internal error: ", fault.what());
  } catch (...) {
    reportFailure(run, services.diagnostics, failure::kInternalError, "internal error of an unknown kind");
    outcome.failureNumber = failure::kInternalError;
    keepCause(outcome, "internal error of an unknown kind");
  }
  if (!committed) {
    hooks.withoutCommit(run.files, outcome);
    return outcome;
  }
  if (outcome.end == TurnEnd::failed) {
    // The held descriptors go first: on Windows a file held open cannot be
    // removed, and the undo may remove what the run created.
    run.files.releaseImages();
    undoFailedTurn(journal, services.diagnostics);
    outcome.journalStage = journal.stage();
    outcome.messages = 0;  // undone with the rest
    return outcome;
  }
  if (outcome.completed() && hooks.completed) hooks.completed(outcome);
  return outcome;
}

}  // namespace zorvik
