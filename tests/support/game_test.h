#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gamekit/game_builder.h"
#include "gamekit/outbox_reader.h"
#include "platform/platform_conventions.h"
#include "run/turn_outcome.h"
#include "platform/testing/captured_console.h"
#include "platform/testing/fault_injecting_system_calls.h"
#include "platform/testing/fixed_clock.h"
#include "platform/testing/scripted_random.h"
#include "state/run_context.h"
#include "support/foundation_helpers.h"

namespace zorvik::testing {

using gamekit::Bytes;

// What ends a directory on this platform: "/", or "\\" on Windows.
inline const std::string kSeparator(1, kNativePaths.separator);

// A game directory of its own for each test, in a fresh temporary folder,
// with the platform doubles that a run goes through: the system calls (which
// also hold a current directory of the test's own), console, clock, random.
class GameTest : public ::testing::Test {
 protected:
  GameTest();
  ~GameTest() override;

  // One whole turn on the game directory, or with the given command tail.
  // Returns what the console showed during this run.
  std::string runTurn();
  std::string runTurnWithTail(std::string_view tail);
  // How the last of those runs ended.
  const zorvik::TurnOutcome& lastOutcome() const { return lastOutcome_; }

  // A run context on the game directory, for running phases on their own.
  // The same context is returned until resetContext(). What its phases
  // wrote reaches the disk, as at a turn's commit, when the test looks at a
  // file through the helpers below or calls commit().
  RunContext& context();
  void resetContext() { context_.reset(); }

  // The typical order: player 4 sets "bst" on record 12 (planet 12) and holds
  // 1000 supplies and 1000 mc, enough for a stadium at typicalConfig() costs.
  PlanetRecord& placeStadiumOrder();

  std::string pathOf(const std::string& name) const { return gameDirectory + name; }
  // root + name as a directory, in the run's case, ending in the separator.
  std::string folder(const std::string& name) const { return root + inRunsCase(name) + kSeparator; }
  void commit() const {
    if (context_) context_->files.commitImages();
  }
  Bytes bytesOf(const std::string& name) const {
    commit();
    return gamekit::readBytes(pathOf(name));
  }
  bool exists(const std::string& name) const {
    commit();
    return gamekit::fileExists(pathOf(name));
  }
  std::vector<gamekit::OutboxMessage> outbox() const {
    commit();
    return gamekit::readOutbox(gameDirectory);
  }
  std::string logText() const;
  // The second line of the newest log entry, without its line end.
  std::string lastLogLine() const;

  std::string root;              // the temporary folder, ending in the separator
  std::string gameDirectory;     // folder("game")
  std::string currentDirectory;  // folder("cwd"): where relative paths go
  gamekit::GameBuilder game;
  FaultInjectingSystemCalls system;
  CapturedConsole console;
  CapturedConsole diagnostics;
  FixedClock clock;
  ScriptedRandom random;

 private:
  std::unique_ptr<PlatformServices> services_;
  std::unique_ptr<RunContext> context_;
  zorvik::TurnOutcome lastOutcome_;
};

}  // namespace zorvik::testing
