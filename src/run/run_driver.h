#pragma once

#include <functional>
#include <string_view>

#include "run/turn_outcome.h"
#include "state/run_context.h"

namespace zorvik {

// What a caller may add to a turn, all with the game's lock held, so that no
// other run comes in between. admit is asked once the game is locked and a
// cut-off turn undone, before this turn changes anything: false ends the run
// there (TurnEnd::notAdmitted). completed is told of a completed turn once it
// stands. Neither may raise: what they meet is theirs to keep.
//
// With withoutCommit set, the turn leaves its commit out: nothing of it
// reaches the disk, and the undo of a cut-off turn is held in memory with the
// rest. recovered, when set, is shown the files once that undo is done (it may
// not raise); withoutCommit is shown them, with the outcome, however the turn
// ended: as the commit would leave them when it completed or stopped at its
// parity check, as the run left them half-way when it failed. What it raises
// reaches the caller.
struct TurnHooks {
  std::function<bool()> admit;
  std::function<void(const TurnOutcome&)> completed;
  std::function<void(FileSystem&)> recovered = nullptr;
  std::function<void(FileSystem&, const TurnOutcome&)> withoutCommit = nullptr;
};

// One turn of one game, from the start-up line to the log entry. Every failure
// of the run ends here, and the result tells how the run ended.
TurnOutcome runTurn(PlatformServices& services, std::string_view commandTail, const TurnHooks& hooks = {});

// The phases of a run after the parity check, in their fixed order.
void runPhases(RunContext& run);

}  // namespace zorvik
