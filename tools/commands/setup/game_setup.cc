#include "commands/setup/game_setup.h"

#include <algorithm>
#include <array>
#include <functional>
#include <new>
#include <optional>

#include "commands/shell/command_line.h"
#include "commands/show/game_history.h"
#include "commands/shell/guarded_command.h"
#include "commands/show/jump_hulls.h"
#include "commands/check/journal_verdict.h"
#include "commands/setup/starter_config.h"
#include "gamefiles/game_reader.h"
#include "gamefiles/special_code_list.h"
#include "gamefiles/state_contents.h"
#include "gamefiles/tool_failure.h"
#include "hostfiles/game_folder.h"
#include "hostfiles/little_endian.h"
#include "platform/byte_text.h"
#include "platform/directory_lock.h"
#include "platform/file_system.h"
#include "platform/folder.h"
#include "platform/platform_conventions.h"
#include "platform/run_failure.h"
#include "state/configuration_file.h"
#include "state/friendly_codes.h"

namespace zorvik::tools {

namespace {

constexpr std::string_view kProgram = "zrvsetup";

struct TableFile {
  std::string_view name;
  std::string_view backup;
  std::int64_t size;
  std::string_view fresh;  // what a new one holds
};

constexpr std::array<TableFile, 2> kTables{{
    {"ZORVIK.DAT", "ZORVIK.BAK", kBuildingFileSize, "no buildings yet"},
    {"ZORVIK2.DAT", "ZORVIK2.BAK", kFactoryFileSize, "no robotic factories yet"},
}};

class Setup {
 public:
  Setup(const SetupRequest& request, ToolServices& services)
      : request_(request), services_(services), reader_(services.system, request.directory),
        files_(services.system), folder_(gameFolder(files_, reader_.directory())) {}

  void run() {
    reader_.requireDirectory();
    // Never under a running turn, nor a turn under zrvsetup; and the game
    // stays as it was looked at until the writes are done.
    DirectoryLock lock(services_.system, reader_.directory());
    if (std::optional<std::string> remedy = journalRemedy(reader_)) {
      throw ToolFailure(reader_.directory() + "ZORVIK.JNL: " + *remedy);
    }
    // Everything is looked at before anything is written, so that a failure
    // leaves the game as it was.
    requireGame();
    if (request_.reset) planBackups();
    requireHistoryKept();
    for (const TableFile& table : kTables) planTable(table);
    planSpecialCodes(planConfiguration());
    for (const std::function<void()>& step : steps_) step();
    syncDirectory();
  }

 private:
  void say(std::string_view entry, const std::string& text) { services_.out << entry << ": " << text << "\n"; }
  void sayUnchanged(std::string entry, std::string text) {
    if (!request_.quiet) sayLater(std::move(entry), std::move(text));
  }
  void sayLater(std::string entry, std::string text) {
    steps_.push_back([this, entry = std::move(entry), text = std::move(text)] { say(entry, text); });
  }

  // An entry of the directory for name that is not a regular file stops
  // everything: neither zrvsetup nor a turn can use it.
  std::optional<GameReader::Found> existing(std::string_view name) {
    std::optional<GameReader::Found> found = reader_.find(name);
    if (found && found->kind != EntryKind::file) {
      throw ToolFailure(found->path + ": not a regular file; move it away and run zrvsetup again");
    }
    return found;
  }

  // A directory without the host's planet file is most likely not a game.
  void requireGame() {
    if (request_.withoutPlanets || reader_.find("PDATA.HST")) return;
    throw ToolFailure(reader_.shownDirectory() + ": no PDATA.HST here, in any letter case: this is not a game "
                      "directory, or the host has not written its files yet; zrvsetup changed nothing (add " +
                      std::string(kWithoutPlanetsOption) + " to set it up all the same)");
  }

  bool toBeCreated(const TableFile& table) {
    if (backedUp(table.name)) return false;
    std::optional<GameReader::Found> found = existing(table.name);
    return !found || found->size == 0;
  }

  // Empty tables in a game that has played would forget its buildings.
  void requireHistoryKept() {
    if (request_.emptyTables) return;
    std::vector<std::string> missing;
    for (const TableFile& table : kTables) {
      if (toBeCreated(table)) missing.emplace_back(table.name);
    }
    if (missing.empty()) return;
    GameHistory history = gameHistory(reader_);
    if (!history.played()) return;
    throw ToolFailure(reader_.shownDirectory() + ": " + lostTablesText(history, missing, "add") +
                      "; zrvsetup changed nothing");
  }

  void planBackups() {
    for (const TableFile& table : kTables) {
      std::optional<GameReader::Found> found = existing(table.name);
      if (!found) continue;
      std::optional<GameReader::Found> backup = reader_.find(table.backup);
      if (backup && (!request_.force || backup->kind != EntryKind::file)) {
        throw ToolFailure(backup->path + ": a backup is there already; move it away, or add --force to replace it");
      }
      std::string backupEntry = backup ? backup->entry : folder_.entryToCreate(table.backup);
      steps_.push_back([this, entry = found->entry, backupEntry] {
        folder_.rename(entry, backupEntry);
        say(entry, "kept as " + backupEntry);
      });
      backedUp_.emplace_back(table.name);
    }
  }

  bool backedUp(std::string_view name) const {
    return std::find(backedUp_.begin(), backedUp_.end(), name) != backedUp_.end();
  }

  // Writes bytes into the file for name, which is missing or empty; returns
  // the file's entry.
  std::string create(std::string_view name, std::span<const std::uint8_t> bytes) {
    File file = folder_.open(name);
    std::string entry(file.name());
    file.write(0, bytes);
    file.sync();
    file.close();
    created_ = true;
    return entry;
  }

  void planTable(const TableFile& table) {
    std::optional<GameReader::Found> found = backedUp(table.name) ? std::nullopt : existing(table.name);
    if (!found || found->size == 0) {
      steps_.push_back([this, &table] {
        std::string entry = create(table.name, Bytes(static_cast<std::size_t>(table.size)));
        say(entry, "created, " + std::to_string(table.size) + " bytes: " + std::string(table.fresh));
      });
      return;
    }
    if (found->size == table.size) return sayUnchanged(found->entry, "left as it is (" + std::to_string(found->size) + " bytes)");
    if (table.name == "ZORVIK.DAT") {
      throw ToolFailure(found->path + ": " + std::to_string(found->size) + " bytes where " +
                        std::to_string(table.size) +
                        " belong; zrvsetup changed nothing (zrvsetup --reset keeps it as ZORVIK.BAK and starts the "
                        "tables afresh)");
    }
    sayUnchanged(found->entry,
             "left as it is (" + std::to_string(found->size) + " bytes, not " + std::to_string(table.size) +
                 (found->size < table.size ? "; the next turn writes it afresh, forgetting every robotic factory)"
                                           : "; the next turn cuts it back to its first " +
                                                 std::to_string(table.size) + ")"));
  }

  // Returns the configuration that the game has once the steps are done.
  AddonConfig planConfiguration() {
    std::optional<GameReader::Found> found = existing("ZORVIK.CFG");
    bool missing = !found || found->size == 0;
    std::string entry = found ? found->entry : folder_.entryToCreate("ZORVIK.CFG");
    if (request_.settings.empty()) {
      if (missing) {
        steps_.push_back([this] {
          say(create("ZORVIK.CFG", bytesOf(starterConfig())),
              "created with the starter configuration (zrvtool config shows it)");
        });
        return starterConfig();
      }
      std::string shown = "left as it is (" + std::to_string(found->size) + " bytes";
      if (found->size < kConfigurationFileSize) shown += ", the older layout: the next turn upgrades it";
      if (found->size > kConfigurationFileSize) shown += ", more than 50: every turn warns and uses the first 50";
      sayUnchanged(entry, shown + ")");
      // The first 50 bytes are all a turn reads of it.
      return configFromBytes(reader_.read(*found, 0, kConfigurationFileSize)).config;
    }
    return planSettings(found, entry);
  }

  // The settings go into the configuration as a turn would read it: the
  // starter one for a missing file, an older layout upgraded first.
  AddonConfig planSettings(const std::optional<GameReader::Found>& found, const std::string& entry) {
    bool missing = !found || found->size == 0;
    AddonConfig config = starterConfig();
    if (missing) {
      sayLater(entry, "created with the starter configuration (zrvtool config shows it)");
    } else {
      ConfigContents contents = configFromBytes(reader_.readAll(*found, 1 << 20));
      config = contents.config;
      if (contents.layout == ConfigLayout::old) {
        sayLater(entry, "upgraded from the older layout of " + std::to_string(found->size) + " bytes, as a turn would");
      }
      if (contents.layout == ConfigLayout::longer) {
        sayLater(entry, std::to_string(found->size) + " bytes, more than 50: the settings go into the first 50, "
                        "which every turn uses (with a warning)");
      }
      requireWritable(*found);
    }
    requireSensible();
    std::vector<std::string> changes;
    for (const ConfigSetting& setting : request_.settings) {
      std::int16_t old = setting.field->get(config);
      setting.field->set(config, setting.value);
      changes.push_back(std::string(setting.field->name) + " " + std::to_string(old) + " -> " +
                        std::to_string(setting.value));
    }
    steps_.push_back([this, config, missing, entry] {
      if (missing) {
        create("ZORVIK.CFG", bytesOf(config));
        return;
      }
      File file = folder_.open(entry);
      file.write(0, bytesOf(config));
      file.sync();
      file.close();
    });
    for (std::string& change : changes) sayLater(entry, std::move(change));
    return config;
  }

  // The host exempts the codes in its list from matching, so that a code an
  // add-on acts on is never taken for a friend's. The codes of what is
  // switched on are added; nothing is taken out, for another add-on may act
  // on the same code. The list is only ever appended to: every byte of it
  // stays where it is.
  void planSpecialCodes(const AddonConfig& config) {
    std::vector<std::string> codes = codesActedOn(config);
    std::optional<GameReader::Found> found = existing(kSpecialCodesFile);
    if (!found) {
      steps_.push_back([this, codes] {
        // Named as the host looks for it, whatever the case of the game's
        // files; in capitals where the system ignores case, as every name.
        std::string name = kNativePaths.capitals ? asciiUppered(kSpecialCodesFile) : std::string(kSpecialCodesFile);
        File file = Folder(files_, reader_.directory()).open(name);
        std::string entry(file.name());
        file.write(0, additionTo({}, codes));
        file.sync();
        file.close();
        created_ = true;
        say(entry, "created with the codes that a turn acts on: " + blankSeparated(codes));
      });
      return;
    }
    Bytes list = reader_.readAll(*found, kLargestSpecialCodesFile);
    std::vector<std::string> missing = codesMissingFrom(list, codes);
    if (missing.empty()) return sayUnchanged(found->entry, "holds every code that a turn acts on already");
    requireWritable(*found);
    steps_.push_back([this, entry = found->entry, at = static_cast<std::int64_t>(list.size()),
                      addition = additionTo(list, missing), missing] {
      File file = folder_.open(entry);
      // Another add-on may write the list too: what it added is never overwritten.
      if (file.size() != at) {
        throw ToolFailure(file.path() + ": changed while zrvsetup looked at it; run zrvsetup again");
      }
      file.write(at, addition);
      file.sync();
      file.close();
      say(entry, "added the codes that a turn acts on: " + blankSeparated(missing));
    });
  }

  // Every setting outside its sensible range is named before the refusal.
  void requireSensible() {
    if (request_.allowOutOfRange) return;
    GameReader current(services_.system, "");
    std::optional<std::optional<std::int32_t>> hulls;
    std::string problems;
    for (const ConfigSetting& setting : request_.settings) {
      if (boundedByHullFile(*setting.field) && !hulls) hulls = hullsTheTurnFinds(reader_, current);
      std::optional<std::string> why = outOfRange(*setting.field, setting.value, hulls.value_or(std::nullopt));
      if (!why) continue;
      // One line each, every one in the program's name as the last is.
      if (!problems.empty()) problems += "\n" + std::string(kProgram) + ": ";
      problems += std::string(setting.field->name) + "=" + std::to_string(setting.value) + " " + *why;
    }
    if (problems.empty()) return;
    throw ToolFailure(problems + "\n" + std::string(kProgram) + ": zrvsetup changed nothing (add " +
                      std::string(kOutOfRangeOption) +
                      " to write such values all the same)");
  }

  // A file that is to be changed in place and cannot be opened for writing
  // is found before anything else is written.
  void requireWritable(const GameReader::Found& found) {
    SystemCalls::Result opened = services_.system.open(found.path, OpenAccess::readWrite, false);
    if (!opened.ok()) throw ToolFailure(found.path + ": cannot open for writing: " + services_.system.describe(opened.error));
    services_.system.close(static_cast<int>(opened.value));
  }

  // New entries last beyond a crash only once their directory is synced.
  void syncDirectory() {
    if (!created_ && !request_.reset) return;
    SystemCalls::Result synced = services_.system.syncDirectory(reader_.directory());
    if (!synced.ok()) throw ToolFailure(reader_.shownDirectory() + ": cannot sync: " + services_.system.describe(synced.error));
  }

  const SetupRequest& request_;
  ToolServices& services_;
  GameReader reader_;
  FileSystem files_;
  Folder folder_;
  std::vector<std::function<void()>> steps_;  // the writes and what is said of them, in order
  std::vector<std::string> backedUp_;
  bool created_ = false;
};

}  // namespace

int setUpGame(const SetupRequest& request, ToolServices& services) {
  Setup setup(request, services);
  return runGuarded(kProgram, services, [&] {
    setup.run();
    return kSucceeded;
  });
}

}  // namespace zorvik::tools
