#pragma once

#include <functional>
#include <string_view>

#include "run/turn_outcome.h"
#include "state/run_context.h"

namespace zorvik {

// What a caller may add to a turn, both with the game's lock held, so that no
// other run comes in between. admit is asked once the game is locked and a
// cut-off turn undone, before this turn changes anything: false ends the run
// there (TurnEnd::notAdmitted). completed is told of a completed turn once it
// stands. Neither may raise: what they meet is theirs to keep.
struct TurnHooks {
  std::function<bool()> admit;
  std::function<void(const TurnOutcome&)> completed;
};

// One turn of one game, from the start-up line to the log entry. Every failure
// of the run ends here, and the result tells how the run ended.
TurnOutcome runTurn(PlatformServices& services, std::string_view commandTail, const TurnHooks& hooks = {});

// The phases of a run after the parity check, in their fixed order.
void runPhases(RunContext& run);

}  // namespace zorvik
