#include "commands/dry_run.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "commands/game_copy.h"
#include "commands/game_history.h"
#include "commands/interruption.h"
#include "commands/relocated_system_calls.h"
#include "commands/rights_checked_system_calls.h"
#include "commands/temporary_folder.h"
#include "commands/text_sink.h"
#include "commands/turn_changes.h"
#include "gamefiles/game_reader.h"
#include "gamefiles/printable_text.h"
#include "gamefiles/state_contents.h"
#include "gamefiles/tool_failure.h"
#include "journal/change_journal.h"
#include "journal/interrupted_turn.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/platform_conventions.h"
#include "platform/platform_services.h"
#include "platform/run_failure.h"
#include "run/game_directory.h"
#include "run/run_driver.h"

namespace zorvik::tools {

namespace fs = std::filesystem;

namespace {

// Holds the game's lock while the game is copied, so that no turn changes
// it half-way; a turn that holds it now is the host's business, not ours.
class GameLock {
 public:
  GameLock(SystemCalls& system, const std::string& directory, const std::string& shown) : system_(system) {
    SystemCalls::Result locked = system.lockDirectory(directory);
    if (locked.error == EAGAIN) {
      throw ToolFailure(shown + ": a turn is running now (it holds the game's lock); try again when it has ended");
    }
    // One that cannot be taken at all is for the turn on the copy to meet.
    if (locked.ok()) handle_ = static_cast<int>(locked.value);
  }
  GameLock(const GameLock&) = delete;
  GameLock& operator=(const GameLock&) = delete;
  ~GameLock() {
    if (handle_ >= 0) system_.unlock(handle_);
  }

 private:
  SystemCalls& system_;
  int handle_ = -1;
};

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// An absolute form of directory ("" or ending in a separator), resolved
// against the current directory as the system gives it.
std::string absoluteOf(const std::string& directory, const std::string& current) {
  if (directory.empty()) return current;
  if (fs::path(directory).is_absolute()) return withSeparator(directory);
  return withSeparator(current + directory);
}

// Every spelling of one real directory that a journal may have recorded.
void addMoves(std::vector<RelocatedSystemCalls::Move>& moves, const std::string& real, const std::string& copy) {
  moves.push_back({real, copy});
  std::error_code error;
  fs::path canonical = fs::canonical(real, error);
  if (!error) moves.push_back({withSeparator(canonical.string()), copy});
}

// What a turn on a copy goes through to the system: relocated into the
// folder, and asking each call of the real game first.
struct TurnSystems {
  TurnSystems(SystemCalls& system, const std::string& folder, const std::string& realGame, const std::string& game,
              const std::string& realCurrent, const std::string& current)
      : rights(system, {{realGame, game}, {realCurrent, current}}),
        relocated(rights, folder, current, movesOf(realGame, game, realCurrent, current)) {}

  static std::vector<RelocatedSystemCalls::Move> movesOf(const std::string& realGame, const std::string& game,
                                                         const std::string& realCurrent, const std::string& current) {
    std::vector<RelocatedSystemCalls::Move> moves;
    addMoves(moves, realGame, game);
    addMoves(moves, realCurrent, current);
    return moves;
  }

  RightsCheckedSystemCalls rights;
  RelocatedSystemCalls relocated;
};

}  // namespace

Json dryRunTurn(const std::string& gameDirectory, ToolServices& services) {
  InterruptionGuard interruptible;
  GameReader game(services.system, gameDirectory);
  game.requireDirectory();
  std::string currentPath;
  SystemCalls::Result here = services.system.currentDirectory(currentPath);
  if (!here.ok()) throw ToolFailure("cannot tell the current directory: " + services.system.describe(here.error));
  GameReader current(services.system, "");
  std::string realGame = absoluteOf(gameDirectory, currentPath);
  GameLock lock(services.system, gameDirectory, game.shownDirectory());

  TemporaryFolder folder("zrvtool-dry-run");
  std::string copy = folder.subfolder("game");
  std::string before = folder.subfolder("before");
  std::string currentCopy = folder.subfolder("current");
  std::string currentBefore = folder.subfolder("current-before");
  GameCopier copier(services.system, folder.subfolder("elsewhere"));
  std::vector<std::string> entries = turnFileEntries(game);
  copier.copy(game, realGame, entries, copy);
  copier.copy(game, realGame, entries, before);
  // When the game is the current directory, its HULLSPEC.DAT is also the
  // fallback copy: the turn's current directory is then the game's copy.
  std::error_code ignored;
  bool gameIsCurrent = gameDirectory.empty() || fs::equivalent(realGame, currentPath, ignored);
  if (!gameIsCurrent) {
    std::vector<std::string> hullCopies = current.variantsOf("HULLSPEC.DAT");
    copier.copy(current, currentPath, hullCopies, currentCopy);
    copier.copy(current, currentPath, hullCopies, currentBefore);
  }
  InterruptionGuard::throwIfInterrupted();

  TurnSystems turnSystems(services.system, folder.path(), realGame, copy, currentPath,
                          gameIsCurrent ? copy : currentCopy);
  TextSink console;
  TextSink diagnostics;

  // With the journal of a cut-off turn, the turn first undoes it. That undo
  // alone, on a second copy, tells what it puts back apart from what the
  // turn then does.
  Json recovery;
  std::string start = before;
  std::string currentStart = currentBefore;
  std::optional<std::string> recoveryFailure;
  GameReader copiedReader(services.system, before);
  const std::vector<std::string>& copied = copiedReader.entries();
  if (std::find(copied.begin(), copied.end(), ChangeJournal::kName) != copied.end()) {
    start = folder.subfolder("recovered");
    currentStart = folder.subfolder("current-recovered");
    GameReader beforeReader(services.system, before);
    copier.copy(beforeReader, before, turnFileEntries(beforeReader), start);
    GameReader currentBeforeReader(services.system, currentBefore);
    copier.copy(currentBeforeReader, currentBefore, currentBeforeReader.variantsOf("HULLSPEC.DAT"),
                currentStart);
    TurnSystems undoSystems(services.system, folder.path(), realGame, start, currentPath,
                            gameIsCurrent ? start : currentStart);
    try {
      FileSystem undoFiles(undoSystems.relocated);
      undoInterruptedTurn(undoFiles, start);
    } catch (const RunFailure& failure) {
      recoveryFailure = failure.what();
    }
    GameReader startReader(services.system, start);
    GameReader currentStartReader(services.system, currentStart);
    recovery = {{"failure", Json()},
                {"changes", describeTurn(beforeReader, startReader, currentBeforeReader, currentStartReader)}};
  }
  InterruptionGuard::throwIfInterrupted();

  PlatformServices turnServices{turnSystems.relocated, console, diagnostics, services.clock, services.random};
  TurnOutcome outcome = runTurn(turnServices, copy);
  InterruptionGuard::throwIfInterrupted();

  GameReader startReader(services.system, start);
  GameReader afterReader(services.system, copy);
  GameReader currentStartReader(services.system, currentStart);
  GameReader currentAfterReader(services.system, currentCopy);
  Json changes = describeTurn(startReader, afterReader, currentStartReader, currentAfterReader);
  InterruptionGuard::throwIfInterrupted();

  // The turn's own words name the copy, as the turn wrote its directory (in
  // capitals on Windows); the host should read the game's names.
  auto ownNames = [&](const std::string& text) {
    std::string named = replaced(text, formGameDirectory(copy), gameDirectory);
    return replaced(replaced(named, copy, gameDirectory), currentCopy, currentPath);
  };
  bool failed = outcome.end == TurnEnd::failed;
  Json facts = {{"completed", outcome.completed()},
                {"failureNumber", failed ? Json(outcome.failureNumber) : Json()},
                {"failureCause", failed ? Json(utf8FromBytes(ownNames(outcome.failure))) : Json()},
                {"console", linesJson(ownNames(console.text()), kNativeLineEnd)},
                {"diagnostics", linesJson(ownNames(diagnostics.text()), "\n")},
                {"recovery", recovery}};
  // A parity check that fails says nothing on standard error: say what the
  // console says, with the file's name.
  if (outcome.end == TurnEnd::stoppedAtParity) {
    std::string shown = game.directory() + "ZORVIK.DAT";
    bool notSetUp = outcome.parityStop == ParityStop::notSetUp;
    // A game that has played has lost its tables rather than never had them.
    std::string notSetUpText = gameHistory(startReader).played()
                                   ? "missing or under 2 bytes in a game that has played: put the tables back from a "
                                     "backup, or start its buildings afresh with zrvsetup " +
                                         std::string(kEmptyTablesOption) + " (zrvtool check tells more)"
                                   : "missing or under 2 bytes, the game is not set up; run zrvsetup";
    facts["stopReason"] = utf8FromBytes(
        "zrvtool: " + shown + ": the turn stops at its parity check: " +
        (notSetUp ? notSetUpText
                  : "not " + std::to_string(kBuildingFileSize) +
                        " bytes; the turn moves it aside, and zrvsetup --reset starts the tables afresh"));
  }
  if (recoveryFailure) facts["recovery"]["failure"] = utf8FromBytes(ownNames(*recoveryFailure));
  facts.update(changes);
  return facts;
}

std::string absoluteDirectory(const std::string& directory, SystemCalls& system) {
  std::string current;
  SystemCalls::Result here = system.currentDirectory(current);
  if (!here.ok()) throw ToolFailure("cannot tell the current directory: " + system.describe(here.error));
  return absoluteOf(directory, current);
}

bool dryRunCompleted(const Json& facts) { return facts["completed"].get<bool>(); }

void reportDryRunStop(const Json& facts, std::ostream& err) {
  if (dryRunCompleted(facts)) return;
  for (const Json& line : facts["diagnostics"]) err << shownLine(line) << "\n";
  if (facts.contains("stopReason")) err << shownLine(facts["stopReason"]) << "\n";
}

void printDryRun(const Json& facts, std::ostream& out) {
  out << "A dry run of one turn on a copy of the game; the game itself is not touched.\n";
  out << "Console of the turn:\n";
  for (const Json& line : facts["console"]) out << "  | " << shownText(line) << "\n";
  for (const Json& line : facts["diagnostics"]) out << "  standard error: " << shownLine(line) << "\n";
  if (!facts["recovery"].is_null()) {
    const Json& recovery = facts["recovery"];
    if (recovery["failure"].is_null()) {
      out << "The game holds the journal of a turn that was cut off; the turn first puts back:\n";
      for (const Json& file : recovery["changes"]["files"]) {
        out << "  " << shownText(file["entry"]) << " (" << file["where"].get<std::string>()
            << "): " << file["change"].get<std::string>() << "\n";
      }
      if (recovery["changes"]["files"].empty()) out << "  nothing (no file differs)\n";
      out << "Then the turn itself:\n";
    } else {
      out << "The game holds the journal of a turn that was cut off, which cannot be undone: "
          << shownLine(recovery["failure"]) << "\n";
    }
  }
  printTurnChanges(facts, out);
  bool jumped = false;
  for (const Json& ship : facts["ships"]) jumped = jumped || ship.contains("position");
  if (jumped) out << "(Jump positions are random: the real turn draws its own.)\n";
  out << (dryRunCompleted(facts) ? "The turn would complete.\n" : "The turn would stop before its end.\n");
}

}  // namespace zorvik::tools
