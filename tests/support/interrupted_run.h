#pragma once

#include <functional>
#include <string>

#include "support/busy_game.h"
#include "support/pristine_game.h"

namespace zorvik::testing {

// The game before a turn, after one and after two.
struct TurnStates {
  DirectoryBytes before;
  DirectoryBytes oneTurn;
  DirectoryBytes twoTurns;
};

// Judges a run that failed or was cut off, from what it left (left: both
// directories now) and what the next run then does (next plays it, after
// which after gives both directories again). Left must be the game as before
// the turn, as after it, or hold a journal; the next run recovers exactly
// where a journal was left, fails nothing, and leaves one turn (two, where
// the first stood whole). "" when so, else what is wrong, with both runs'
// words.
std::string whatIsWrongAfterInterruptedRun(const RunOutcome& run, const DirectoryBytes& left, const TurnStates& states,
                                           const std::function<RunOutcome()>& next,
                                           const std::function<DirectoryBytes()>& after);

}  // namespace zorvik::testing
