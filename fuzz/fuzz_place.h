#pragma once

#include <string>
#include <vector>

#include "platform/testing/fault_injecting_system_calls.h"
#include "support/busy_game.h"
#include "turn_input.h"

namespace zorvik::fuzz {

// Where one fuzzing process plays its turns: a folder of its own in memory
// (/dev/shm where there is one), holding the game directory and a current
// directory of the run's own. Removed when the process ends normally.
struct FuzzPlace {
  std::string root;     // ends in '/'
  std::string game;     // root + "game/"
  std::string current;  // root + "cwd/"
};
const FuzzPlace& fuzzPlace();
// The same, for LLVMFuzzerTestOneInput: also makes sure that a write past the
// file-size limit fails as it does in the program, instead of a signal.
const FuzzPlace& placeForInput();

// For the targets that take a turn's input (fuzz_turn, fuzz_readers): makes
// the place and the busy base game before the first input, which would
// otherwise pay for them.
void prepareTurnTargets();

// Empties both directories and writes the files of game into them.
void writeGame(const FuzzPlace& place, const GameFiles& game);
// Every file of both directories, as the tests compare them.
testing::DirectoryBytes snapshot(const FuzzPlace& place);

// The real system calls, confined: any call that would create, change,
// remove or rename an entry outside the two directories of the place is
// refused (EACCES) and remembered.
class ConfinedSystemCalls : public testing::FaultInjectingSystemCalls {
 public:
  explicit ConfinedSystemCalls(const FuzzPlace& place);

  Result open(const std::string& path, OpenAccess access, bool create) override;
  Result remove(const std::string& path) override;
  Result rename(const std::string& from, const std::string& to) override;

  // What the first refused call would have changed; "" when none was.
  std::string firstEscape() const { return escapes_.empty() ? std::string() : escapes_.front(); }

 private:
  bool inside(const std::string& path) const;
  bool refuse(const std::string& path);

  std::string game_;
  std::string current_;
  std::vector<std::string> escapes_;
};

// Ends the process with a message when a property fails: libFuzzer takes
// the abort as a finding and keeps the input.
void require(bool holds, const std::string& what);

}  // namespace zorvik::fuzz
