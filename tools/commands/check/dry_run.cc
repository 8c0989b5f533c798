#include "commands/check/dry_run.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "commands/check/commit_check.h"
#include "commands/show/game_history.h"
#include "commands/check/held_files.h"
#include "commands/check/read_only_system_calls.h"
#include "commands/shell/text_sink.h"
#include "commands/check/turn_changes.h"
#include "gamefiles/game_reader.h"
#include "gamefiles/printable_text.h"
#include "gamefiles/state_contents.h"
#include "gamefiles/tool_failure.h"
#include "journal/change_journal.h"
#include "platform/platform_conventions.h"
#include "platform/platform_services.h"
#include "run/game_directory.h"
#include "run/run_driver.h"

namespace zorvik::tools {

namespace fs = std::filesystem;

namespace {

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  if (from.empty() || from == to) return text;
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

// What a cut-off turn's undo changes outside the game and the current
// directory: its journal names the current directory of the run it undoes,
// which may be another.
Json changesElsewhere(const HeldFiles& held, const std::vector<HeldGameView::Place>& places) {
  Json files = Json::array();
  for (const std::string& directory : held.directories()) {
    bool known = std::any_of(places.begin(), places.end(), [&](const HeldGameView::Place& place) {
      return std::find(place.runDirectories.begin(), place.runDirectories.end(), directory) != place.runDirectories.end();
    });
    if (known) continue;
    for (const auto& [entry, file] : held.in(directory)) {
      std::error_code error;
      auto size = fs::file_size(file->path, error);
      files.push_back({{"where", utf8FromBytes(directory)},
                       {"entry", utf8FromBytes(entry)},
                       {"change", file->removed ? "deleted" : file->made ? "created" : "changed"},
                       {"oldSize", error ? Json() : Json(size)},
                       {"newSize", file->removed ? Json() : Json(file->size)}});
    }
  }
  return files;
}

}  // namespace

Json dryRunTurn(const std::string& gameDirectory, ToolServices& services) {
  GameReader game(services.system, gameDirectory);
  game.requireDirectory();
  std::string currentPath;
  SystemCalls::Result here = services.system.currentDirectory(currentPath);
  if (!here.ok()) throw ToolFailure("cannot tell the current directory: " + services.system.describe(here.error));
  // Any entry of the name: what the undo makes of it is the turn's to tell.
  bool journalFound = !game.variantsOf(ChangeJournal::kName).empty();

  // The run names the game as the turn does; where that is the current
  // directory too, a file it makes under either name is the game's, and its
  // HULLSPEC.DAT is its own fallback.
  std::string runGame = formGameDirectory(gameDirectory);
  std::error_code ignored;
  bool gameIsCurrent = gameDirectory.empty() || fs::equivalent(absoluteOf(gameDirectory, currentPath), currentPath, ignored);
  // A cut-off turn's journal names the directories by their absolute paths.
  auto spellings = [&](const std::string& directory) {
    std::vector<std::string> names{directory, absoluteOf(directory, currentPath)};
    std::error_code error;
    fs::path canonical = fs::canonical(names.back(), error);
    if (!error) names.push_back(withSeparator(canonical.string()));
    return names;
  };
  std::vector<HeldGameView::Place> places{{game.directory(), spellings(runGame)}};
  if (gameIsCurrent) {
    for (const std::string& name : spellings("")) places[0].runDirectories.push_back(name);
  } else {
    places.push_back({"", spellings("")});
  }

  ReadOnlySystemCalls readOnly(services.system);
  TextSink console;
  TextSink diagnostics;
  PlatformServices turnServices{readOnly, console, diagnostics, services.clock, services.random};
  std::optional<HeldFiles> recovered;
  Json recoveryChanges;
  Json changes;
  bool played = false;
  std::optional<CommitRefusal> commitRefused;
  TurnHooks hooks;
  hooks.recovered = [&](FileSystem& files) { recovered.emplace(files.heldChanges()); };
  // Read while the turn still holds the game's lock: nobody changes the
  // bytes that the held files keep from the disk.
  hooks.withoutCommit = [&](FileSystem& files, const TurnOutcome& outcome) {
    HeldFiles nothing;
    const HeldFiles& start = recovered ? *recovered : nothing;
    // A failed turn is undone: it leaves the game as its start found it.
    bool failed = outcome.end == TurnEnd::failed;
    FileSystem::HeldChanges held = failed ? FileSystem::HeldChanges() : files.heldChanges();
    if (!failed) commitRefused = commitRefusal(held, runGame, services.system);
    HeldFiles left(held);
    const HeldFiles& after = outcome.end == TurnEnd::failed ? start : left;
    HeldGameView startView(services.system, start, places);
    HeldGameView afterView(services.system, after, places);
    GameReader startGame(startView, gameDirectory);
    GameReader afterGame(afterView, gameDirectory);
    GameReader startCurrent(startView, "");
    GameReader afterCurrent(afterView, "");
    // A game in the current directory has no other HULLSPEC.DAT to tell of.
    GameReader& currentAfter = gameIsCurrent ? startCurrent : afterCurrent;
    // What neither side holds is the same file on the disk: not read twice.
    auto onDisk = [&](HeldGameView& view) {
      return [&view](const std::string& beforePath, const std::string& afterPath) {
        return beforePath == afterPath && !view.holds(beforePath);
      };
    };
    if (recovered) {
      GameReader diskGame(services.system, gameDirectory);
      GameReader diskCurrent(services.system, "");
      recoveryChanges = describeTurn(diskGame, startGame, gameIsCurrent ? startCurrent : diskCurrent, startCurrent,
                                     onDisk(startView));
      for (const Json& file : changesElsewhere(*recovered, places)) recoveryChanges["files"].push_back(file);
    }
    changes = describeTurn(startGame, afterGame, startCurrent, currentAfter,
                           [&](const std::string& beforePath, const std::string& afterPath) {
                             return beforePath == afterPath && !startView.holds(beforePath) && !afterView.holds(afterPath);
                           });
    played = outcome.parityStop == ParityStop::notSetUp && gameHistory(startGame).played();
  };
  TurnOutcome outcome = runTurn(turnServices, gameDirectory, hooks);
  if (readOnly.lockWasHeld()) {
    throw ToolFailure(game.shownDirectory() + ": a turn is running now (it holds the game's lock); try again when it has ended");
  }

  // The turn names the game as it formed its directory (in capitals on
  // Windows); the host should read the name it gave.
  auto ownNames = [&](const std::string& text) { return replaced(text, runGame, game.directory()); };
  bool failed = outcome.end == TurnEnd::failed;
  Json recovery;
  if (journalFound && recovered) recovery = {{"failure", Json()}, {"changes", recoveryChanges}};
  if (journalFound && !recovered && failed) {
    recovery = {{"failure", utf8FromBytes(ownNames(outcome.failure))}, {"changes", Json()}};
  }
  Json refusal;
  if (commitRefused) {
    refusal = {{"failureNumber", commitRefused->failureNumber}, {"failureCause", utf8FromBytes(ownNames(commitRefused->cause))}};
  }
  Json facts = {{"completed", outcome.completed()},
                {"commitRefused", refusal},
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
    std::string notSetUpText = played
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
  facts.update(changes);
  return facts;
}

std::string absoluteDirectory(const std::string& directory, SystemCalls& system) {
  std::string current;
  SystemCalls::Result here = system.currentDirectory(current);
  if (!here.ok()) throw ToolFailure("cannot tell the current directory: " + system.describe(here.error));
  return absoluteOf(directory, current);
}

std::string commitRefusalText(const Json& refusal) {
  return "the commit would end with failure " + std::to_string(refusal["failureNumber"].get<int>()) + ": " +
         shownLine(refusal["failureCause"]) + " (asked of the file system, which the turn meets only as it writes)";
}

bool dryRunCompleted(const Json& facts) { return facts["completed"].get<bool>() && facts["commitRefused"].is_null(); }

void reportDryRunStop(const Json& facts, std::ostream& err) {
  if (dryRunCompleted(facts)) return;
  for (const Json& line : facts["diagnostics"]) err << shownLine(line) << "\n";
  if (facts.contains("stopReason")) err << shownLine(facts["stopReason"]) << "\n";
  if (!facts["commitRefused"].is_null()) err << "zrvtool: " << commitRefusalText(facts["commitRefused"]) << "\n";
}

void printDryRun(const Json& facts, std::ostream& out) {
  out << "A dry run of one turn on the game, with nothing written; the game itself is not touched.\n";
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
  if (!facts["commitRefused"].is_null()) {
    out << "The turn would run to its commit, and then stop: " << commitRefusalText(facts["commitRefused"]) << ".\n";
    return;
  }
  out << (dryRunCompleted(facts) ? "The turn would complete.\n" : "The turn would stop before its end.\n");
}

}  // namespace zorvik::tools
