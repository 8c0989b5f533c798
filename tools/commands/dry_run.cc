#include "commands/dry_run.h"

#include <filesystem>

#include "commands/relocated_system_calls.h"
#include "commands/temporary_folder.h"
#include "commands/turn_changes.h"
#include "gamefiles/game_reader.h"
#include "gamefiles/printable_text.h"
#include "gamefiles/tool_failure.h"
#include "platform/console.h"
#include "platform/platform_conventions.h"
#include "platform/platform_services.h"
#include "run/game_directory.h"
#include "run/run_driver.h"

namespace zorvik::tools {

namespace {

constexpr std::int64_t kChunk = 1 << 20;

class TextSink : public ConsoleSink {
 public:
  void write(std::string_view text) override { text_ += text; }
  void setColour(Colour) override {}
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

void writeCopy(SystemCalls& system, GameReader& from, const GameReader::Found& file, const std::string& to) {
  SystemCalls::Result opened = system.open(to, OpenAccess::readWrite, true);
  if (!opened.ok()) throw ToolFailure(to + ": cannot create: " + system.describe(opened.error));
  auto descriptor = static_cast<int>(opened.value);
  int error = 0;
  for (std::int64_t at = 0; at < file.size && error == 0; at += kChunk) {
    Bytes bytes = from.read(file, at, kChunk);
    SystemCalls::Result written = system.writeAt(descriptor, bytes.data(), bytes.size(), at);
    error = written.error;
  }
  SystemCalls::Result closed = system.close(descriptor);
  if (error == 0) error = closed.error;
  if (error != 0) throw ToolFailure(to + ": cannot write: " + system.describe(error));
  // Rights go along, so that a file the turn may not write stays one, and
  // so does the time, by which a turn picks the oldest backup to replace.
  std::error_code unknown;
  std::filesystem::file_status status = std::filesystem::status(file.path, unknown);
  if (!unknown) std::filesystem::permissions(to, status.permissions(), unknown);
  std::filesystem::file_time_type time = std::filesystem::last_write_time(file.path, unknown);
  if (!unknown) std::filesystem::last_write_time(to, time, unknown);
}

// Copies the entries into directory as they are: files with their bytes,
// directories as empty directories, so that the turn meets them as it
// would in the game.
void copyEntries(SystemCalls& system, GameReader& from, const std::vector<std::string>& entries, const std::string& to) {
  for (const std::string& entry : entries) {
    std::optional<GameReader::Found> found = from.find(entry);
    if (!found || found->entry != entry) continue;
    if (found->kind == EntryKind::directory) {
      std::error_code error;
      std::filesystem::create_directory(to + entry, error);
      if (error) throw ToolFailure(to + entry + ": cannot create: " + error.message());
    } else if (found->kind == EntryKind::file) {
      writeCopy(system, from, *found, to + entry);
    } else {
      throw ToolFailure(found->path + ": not a regular file, which no copy can stand for (a turn ends with failure 75 on it)");
    }
  }
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The lines of a text the turn wrote, split at lineEnd: the console's is the
// platform's, standard error's a line feed.
Json linesJson(const std::string& text, std::string_view lineEnd) {
  Json lines = Json::array();
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(lineEnd, start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(utf8FromBytes(text.substr(start, end - start)));
    start = end + lineEnd.size();
  }
  return lines;
}

}  // namespace

Json dryRunTurn(const std::string& gameDirectory, ToolServices& services) {
  GameReader game(services.system, gameDirectory);
  game.requireDirectory();
  std::string currentPath;
  SystemCalls::Result here = services.system.currentDirectory(currentPath);
  if (!here.ok()) throw ToolFailure("cannot tell the current directory: " + services.system.describe(here.error));
  GameReader current(services.system, "");

  TemporaryFolder folder("zrvtool-dry-run");
  std::string copy = folder.subfolder("game");
  std::string before = folder.subfolder("before");
  std::string currentCopy = folder.subfolder("current");
  std::string currentBefore = folder.subfolder("current-before");
  std::vector<std::string> entries = turnFileEntries(game);
  copyEntries(services.system, game, entries, copy);
  copyEntries(services.system, game, entries, before);
  // When the game is the current directory, its HULLSPEC.DAT is also the
  // fallback copy: the turn's current directory is then the game's copy.
  std::error_code ignored;
  bool gameIsCurrent = gameDirectory.empty() || std::filesystem::equivalent(gameDirectory, currentPath, ignored);
  if (!gameIsCurrent) {
    std::vector<std::string> hullCopies = current.variantsOf("HULLSPEC.DAT");
    copyEntries(services.system, current, hullCopies, currentCopy);
    copyEntries(services.system, current, hullCopies, currentBefore);
  }

  RelocatedSystemCalls relocated(services.system, gameIsCurrent ? copy : currentCopy);
  TextSink console;
  TextSink diagnostics;
  PlatformServices turnServices{relocated, console, diagnostics, services.clock, services.random};
  runTurn(turnServices, copy);

  GameReader beforeReader(services.system, before);
  GameReader afterReader(services.system, copy);
  GameReader currentBeforeReader(services.system, currentBefore);
  GameReader currentAfterReader(services.system, currentCopy);
  Json changes = describeTurn(beforeReader, afterReader, currentBeforeReader, currentAfterReader);

  // The turn's own words name the copy, as the turn wrote its directory (in
  // capitals on Windows); the host should read the game's names.
  auto ownNames = [&](const std::string& text) {
    std::string named = replaced(text, formGameDirectory(copy), gameDirectory);
    return replaced(replaced(named, copy, gameDirectory), currentCopy, currentPath);
  };
  Json facts = {{"completed", !changes["log"].is_null()},
                {"console", linesJson(ownNames(console.text()), kNativeLineEnd)},
                {"diagnostics", linesJson(ownNames(diagnostics.text()), "\n")}};
  facts.update(changes);
  return facts;
}

bool dryRunCompleted(const Json& facts) { return facts["completed"].get<bool>(); }

void printDryRun(const Json& facts, std::ostream& out) {
  out << "A dry run of one turn on a copy of the game; the game itself is not touched.\n";
  out << "Console of the turn:\n";
  for (const Json& line : facts["console"]) out << "  | " << shownText(line) << "\n";
  for (const Json& line : facts["diagnostics"]) out << "  standard error: " << shownText(line) << "\n";
  printTurnChanges(facts, out);
  bool jumped = false;
  for (const Json& ship : facts["ships"]) jumped = jumped || ship.contains("position");
  if (jumped) out << "(Jump positions are random: the real turn draws its own.)\n";
  out << (dryRunCompleted(facts) ? "The turn would complete.\n" : "The turn would stop before its end.\n");
}

}  // namespace zorvik::tools
