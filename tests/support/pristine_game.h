#pragma once

#include "run/turn_outcome.h"

#include <functional>
#include <string>

#include "support/busy_game.h"
#include "support/game_test.h"

namespace zorvik::testing {

// What one run showed: the console, and the lines on stderr.
struct RunOutcome {
  std::string console;
  std::string diagnostics;
  TurnOutcome turn;
};

// Makes folder to a copy of folder from: files with their times
// (std::filesystem::copy keeps none), links as links, folders empty.
void copyFolder(const std::string& from, const std::string& to);

// One busy turn through calls, with the busy game's random draws.
RunOutcome playBusyTurn(FaultInjectingSystemCalls& calls, const std::string& gameDirectory,
                        const std::string& currentDirectory, Clock& clock);

// A game written once and put back before every run of a sweep, with the
// modification times of its files: which backup a run replaces goes by them.
class PristineGameTest : public GameTest {
 protected:
  // write fills the game directory and the current directory.
  void writePristine(const std::function<void()>& write);
  void restorePristine() { restoreState("pristine"); }
  // Keeps both directories as they are now under tag, to be put back later.
  void keepState(const std::string& tag);
  void restoreState(const std::string& tag);

  DirectoryBytes both() const { return snapshotOfBoth(gameDirectory, currentDirectory); }
  // One turn through calls, with the busy game's random draws.
  RunOutcome turnWith(FaultInjectingSystemCalls& calls);
  // Whether the snapshot holds the game directory's entry of that name, in
  // any letter case.
  static bool holds(const DirectoryBytes& files, const std::string& gameEntry);
  // The snapshot without the game directory's entry of that name.
  DirectoryBytes without(DirectoryBytes files, const std::string& gameEntry) const;

  DirectoryBytes original;  // as written
  // The current directory is the game directory (its snapshot shows both).
  bool currentIsGame = false;
};

}  // namespace zorvik::testing
