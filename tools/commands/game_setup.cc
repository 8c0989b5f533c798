#include "commands/game_setup.h"

#include <array>
#include <new>
#include <optional>

#include "commands/command_line.h"
#include "commands/starter_config.h"
#include "gamefiles/game_reader.h"
#include "gamefiles/state_contents.h"
#include "gamefiles/tool_failure.h"
#include "hostfiles/game_folder.h"
#include "hostfiles/little_endian.h"
#include "platform/directory_lock.h"
#include "platform/file_system.h"
#include "platform/folder.h"
#include "platform/run_failure.h"
#include "state/configuration_file.h"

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
    if (std::optional<GameReader::Found> journal = reader_.find("ZORVIK.JNL")) {
      throw ToolFailure(journal->path + ": a turn was interrupted and is still to be undone; run zorvik on the game "
                        "first, then zrvsetup");
    }
    if (request_.reset) checkBackupsAreFree();
    // Never under a running turn, nor a turn under zrvsetup.
    DirectoryLock lock(services_.system, reader_.directory());
    if (request_.reset) backUpTables();
    for (const TableFile& table : kTables) setUpTable(table);
    setUpConfiguration();
    if (!request_.settings.empty()) applySettings();
    syncDirectory();
  }

  bool leftDamagedFile() const { return damaged_; }

 private:
  void say(std::string_view entry, const std::string& text) { services_.out << entry << ": " << text << "\n"; }

  // An entry of the directory for name that is not a regular file stops
  // everything: neither zrvsetup nor a turn can use it.
  std::optional<GameReader::Found> existing(std::string_view name) {
    std::optional<GameReader::Found> found = reader_.find(name);
    if (found && found->kind != EntryKind::file) {
      throw ToolFailure(found->path + ": not a regular file; move it away and run zrvsetup again");
    }
    return found;
  }

  void checkBackupsAreFree() {
    for (const TableFile& table : kTables) {
      if (!reader_.find(table.name)) continue;
      std::optional<GameReader::Found> backup = reader_.find(table.backup);
      if (backup && (!request_.force || backup->kind != EntryKind::file)) {
        throw ToolFailure(backup->path + ": a backup is there already; move it away, or add --force to replace it");
      }
    }
  }

  void backUpTables() {
    for (const TableFile& table : kTables) {
      std::optional<GameReader::Found> found = reader_.find(table.name);
      if (!found) continue;
      std::string backup = folder_.entryFor(table.backup).value_or(folder_.entryToCreate(table.backup));
      folder_.rename(found->entry, backup);
      say(found->entry, "kept as " + backup);
      reader_.forget();
    }
  }

  // Writes bytes into the file for name, which is missing or empty; returns
  // the file's entry.
  std::string create(std::string_view name, std::span<const std::uint8_t> bytes) {
    File file = folder_.open(name);
    std::string entry(file.name());
    file.write(0, bytes);
    file.sync();
    file.close();
    reader_.forget();
    created_ = true;
    return entry;
  }

  void setUpTable(const TableFile& table) {
    std::optional<GameReader::Found> found = existing(table.name);
    if (!found || found->size == 0) {
      std::string entry = create(table.name, Bytes(static_cast<std::size_t>(table.size)));
      say(entry, "created, " + std::to_string(table.size) + " bytes: " + std::string(table.fresh));
      return;
    }
    if (found->size == table.size) {
      say(found->entry, "left as it is (" + std::to_string(found->size) + " bytes)");
      return;
    }
    if (table.name == "ZORVIK.DAT") {
      damaged_ = true;
      services_.err << kProgram << ": " << found->path << ": " << found->size << " bytes where " << table.size
                    << " belong; left as it is (zrvsetup --reset keeps it as ZORVIK.BAK and starts the tables "
                       "afresh)\n";
      return;
    }
    say(found->entry, "left as it is (" + std::to_string(found->size) + " bytes, not " + std::to_string(table.size) +
                          (found->size < table.size ? "; the next turn writes it afresh, forgetting every robotic factory)"
                                                    : "; the next turn cuts it back to its first " +
                                                          std::to_string(table.size) + ")"));
  }

  void setUpConfiguration() {
    std::optional<GameReader::Found> found = existing("ZORVIK.CFG");
    if (!found || found->size == 0) {
      say(create("ZORVIK.CFG", bytesOf(starterConfig())), "created with the starter configuration (zrvtool config shows it)");
      return;
    }
    std::string shown = "left as it is (" + std::to_string(found->size) + " bytes";
    if (found->size < kConfigurationFileSize) shown += ", the older layout: the next turn upgrades it";
    if (found->size > kConfigurationFileSize) shown += ", more than 50: every turn warns and uses the first 50";
    say(found->entry, shown + ")");
  }

  void applySettings() {
    GameReader::Found found = *existing("ZORVIK.CFG");
    ConfigContents contents = configFromBytes(reader_.readAll(found, 1 << 20));
    if (contents.layout == ConfigLayout::old) {
      say(found.entry, "upgraded from the older layout of " + std::to_string(found.size) + " bytes, as a turn would");
    }
    AddonConfig config = contents.config;
    for (const ConfigSetting& setting : request_.settings) {
      std::int16_t old = setting.field->get(config);
      setting.field->set(config, setting.value);
      say(found.entry, std::string(setting.field->name) + " " + std::to_string(old) + " -> " +
                           std::to_string(setting.value));
    }
    File file = folder_.open(found.entry);
    file.write(0, bytesOf(config));
    file.sync();
    file.close();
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
  bool created_ = false;
  bool damaged_ = false;
};

}  // namespace

int setUpGame(const SetupRequest& request, ToolServices& services) {
  Setup setup(request, services);
  try {
    setup.run();
  } catch (const ToolFailure& failure) {
    return reportFailure(kProgram, failure.what(), services);
  } catch (const RunFailure& failure) {
    return reportFailure(kProgram, failure.what(), services);
  } catch (const std::bad_alloc&) {
    return reportFailure(kProgram, "out of memory", services);
  } catch (const std::exception& fault) {
    return reportFailure(kProgram, std::string("internal error: ") + fault.what(), services);
  }
  return setup.leftDamagedFile() ? kFailed : kSucceeded;
}

}  // namespace zorvik::tools
