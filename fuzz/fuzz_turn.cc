// One whole turn on a game directory made from the input (see turn_input.h),
// with the properties that hold whatever the files say: the run ends with
// status 0; it changes nothing outside its two directories; a turn that ends
// in the trap leaves every file as it found it (or leaves the journal, from
// which the next run puts everything back); a completed turn leaves no
// journal and shrinks no host file; a journal that cannot be undone is never
// deleted.
#include <cstdint>
#include <string>

#include "fuzz_place.h"
#include "platform/run_failure.h"
#include "platform/testing/captured_console.h"
#include "platform/testing/fixed_clock.h"
#include "platform/testing/scripted_random.h"
#include "run/run_driver.h"
#include "journal/change_journal.h"
#include "journal/interrupted_turn.h"

namespace zorvik::fuzz {
namespace {

constexpr std::string_view kJournalStays = "ZORVIK.JNL stays";
constexpr std::string_view kCompleteAnyway = "the turn itself is complete";
const std::string kJournalKey = "game/ZORVIK.JNL";
const std::string kUnfinishedKey = "game/ZORVIK.JN~";

bool says(const std::string& text, std::string_view words) { return text.find(words) != std::string::npos; }

// A ZORVIK.JN~ is a journal cut off while it was made, before any file was
// changed: a stale one is reused by the next journal, and a run cut off in
// making its own leaves it for the next run. Either way it may come and go.
testing::DirectoryBytes withoutUnfinished(testing::DirectoryBytes files) {
  files.erase(kUnfinishedKey);
  return files;
}

struct Recovery {
  bool failed = false;
  testing::DirectoryBytes result;
};

// What putting the game back from its journal alone leaves, in the place.
Recovery recoverAlone(const FuzzPlace& place) {
  ConfinedSystemCalls calls(place);
  FileSystem files(calls);
  Recovery recovery;
  try {
    undoInterruptedTurn(files, place.game);
  } catch (const RunFailure&) {
    recovery.failed = true;
  }
  require(calls.firstEscape().empty(), "the undo of a journal changed " + calls.firstEscape());
  recovery.result = snapshot(place);
  return recovery;
}

// The host's files and the log only ever grow (the add-on's own state files
// may be cut or moved aside when damaged, and a short HULLSPEC.DAT in the
// game directory is deleted).
void checkNothingShrank(const GameFiles& game, const testing::DirectoryBytes& before,
                        const testing::DirectoryBytes& after, const std::string& shown) {
  for (Slot slot : {kPlanets, kShips, kPositions, kCloakFlags, kCloakMarks, kOutboxIndex, kOutboxTexts, kLog,
                    kCurrentHulls}) {
    std::string key = (slot == kCurrentHulls ? "cwd/" : "game/") + fileName(game, slot);
    auto was = before.find(key);
    if (was == before.end()) continue;
    auto now = after.find(key);
    require(now != after.end() && now->second.size() >= was->second.size(),
            "a completed turn shrank or removed " + key + "\n" + shown);
  }
}

struct Turn {
  std::string console;
  std::string diagnostics;
};

Turn playTurn(const FuzzPlace& place) {
  ConfinedSystemCalls calls(place);
  testing::CapturedConsole screen;
  testing::CapturedConsole said;
  testing::FixedClock clock;
  testing::ScriptedRandom draws;
  draws.draws = {0.25, 0.75, 0.5, 0.125};
  PlatformServices services{calls, screen, said, clock, draws};
  TurnOutcome outcome = runTurn(services, place.game);
  require((outcome.end == TurnEnd::failed) == says(screen.text(), " Error nr. "),
          "the run's outcome and its console disagree on whether it failed");
  require(calls.firstEscape().empty(), "the run changed " + calls.firstEscape());
  return {screen.text(), said.text()};
}

void checkTurn(const GameFiles& game) {
  const FuzzPlace& place = fuzzPlace();
  writeGame(place, game);
  bool hadJournal = game.files[kJournal].has_value();
  // Before the turn proper, a run puts back what the journal says; that state
  // is what a failed turn must return to.
  Recovery before{false, snapshot(place)};
  if (hadJournal) {
    before = recoverAlone(place);
    writeGame(place, game);
  }

  Turn turn = playTurn(place);
  testing::DirectoryBytes after = snapshot(place);
  std::string shown = turn.console + turn.diagnostics;
  if (!says(turn.console, " Error nr. ")) {
    require(!after.contains(kJournalKey), "a completed turn left its journal\n" + shown);
    checkNothingShrank(game, before.result, after, shown);
    return;
  }
  if (hadJournal && before.failed) {
    require(after.contains(kJournalKey) && after.at(kJournalKey) == *game.files[kJournal],
            "a journal that could not be undone was changed or deleted\n" + shown);
    return;
  }
  if (says(turn.diagnostics, kCompleteAnyway)) return;
  if (says(turn.diagnostics, kJournalStays)) {
    require(after.contains(kJournalKey), "the run said its journal stays, and it is gone\n" + shown);
    Recovery next = recoverAlone(place);
    require(!next.failed, "the next run could not finish the undo\n" + shown);
    after = next.result;
  }
  std::string differences = testing::differences(withoutUnfinished(after), withoutUnfinished(before.result));
  require(differences.empty(), "a failed turn left" + differences + "\n" + shown);
}

}  // namespace
}  // namespace zorvik::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zorvik::fuzz::prepareTurnTargets();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const zorvik::fuzz::FuzzPlace& place = zorvik::fuzz::placeForInput();
  zorvik::fuzz::checkTurn(zorvik::fuzz::decodeTurnInput({data, size}, place.current));
  return 0;
}
