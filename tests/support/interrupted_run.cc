#include "support/interrupted_run.h"

#include <algorithm>

#include "platform/byte_text.h"

namespace zorvik::testing {

namespace {

constexpr std::string_view kRecovered = "cut off in the middle of a turn; the game is put back";

bool holdsGameEntry(const DirectoryBytes& files, const std::string& entry) {
  return std::any_of(files.begin(), files.end(),
                     [&](const auto& file) { return equalsIgnoringAsciiCase(file.first, "game/" + entry); });
}

}  // namespace

std::string whatIsWrongAfterInterruptedRun(const RunOutcome& run, const DirectoryBytes& left, const TurnStates& states,
                                           const std::function<RunOutcome()>& next,
                                           const std::function<DirectoryBytes()>& after) {
  // A journal cut off while it was made is harmless.
  DirectoryBytes kept = left;
  std::erase_if(kept, [](const auto& file) { return equalsIgnoringAsciiCase(file.first, "game/ZORVIK.JN~"); });
  bool journalLeft = holdsGameEntry(kept, "ZORVIK.JNL");
  bool turnStands = !journalLeft && differences(kept, states.oneTurn).empty();
  std::string wrong;
  if (!journalLeft && !turnStands && !differences(kept, states.before).empty()) {
    wrong += " without a journal the game is neither as before nor as after:" + differences(kept, states.before);
  }
  RunOutcome nextRun = next();
  if ((nextRun.diagnostics.find(kRecovered) != std::string::npos) != journalLeft) {
    wrong += journalLeft ? " the journal was not recovered;" : " a recovery without a journal;";
  }
  if (nextRun.console.find(" Error nr. ") != std::string::npos) wrong += " the next run failed;";
  std::string changed = differences(after(), turnStands ? states.twoTurns : states.oneTurn);
  if (!changed.empty()) wrong += std::string(" not ") + (turnStands ? "two turns" : "one turn") + " on:" + changed;
  if (wrong.empty()) return wrong;
  return wrong + "\nthe run:\n" + run.console + run.diagnostics + "the next run:\n" + nextRun.console +
         nextRun.diagnostics;
}

}  // namespace zorvik::testing
