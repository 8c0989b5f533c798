/*
 * Foretells from the game's files and the facts of a dry run whether the next turn would run, and
 * what the host should mend first. Check goes through the files in sections, gathers a row for
 * each file and findings beside them, then lets the dry run overrule the rows, and returns it all
 * as one Json value. The sections share state, so their order counts: the configuration read first
 * decides which ship files matter, and the tables and ships read next serve the checks of its
 * values. warnOfPlayedTurn adds to the finished value and so has to come before printCheck.
 */
#include "commands/check/preflight_check.h"

#include <algorithm>
#include <array>
#include <filesystem>

#include "commands/check/dry_run.h"
#include "commands/show/game_history.h"
#include "commands/check/journal_verdict.h"
#include "commands/show/jump_hulls.h"
#include "commands/run/turn_record.h"
#include "gamefiles/host_records.h"
#include "gamefiles/outbox_contents.h"
#include "gamefiles/printable_text.h"
#include "gamefiles/special_code_list.h"
#include "gamefiles/state_contents.h"
#include "gamefiles/tool_failure.h"
#include "hostfiles/hull_lookup.h"
#include "hostfiles/planet_file.h"
#include "hostfiles/ship_file.h"
#include "hostfiles/turn_file_names.h"
#include "platform/byte_text.h"
#include "platform/file_owner.h"
#include "platform/platform_conventions.h"
#include "platform/failure_numbers.h"
#include "state/building_catalogue.h"
#include "state/building_registry.h"
#include "state/config_fields.h"
#include "state/configuration_file.h"
#include "state/friendly_codes.h"
#include "state/run_journal.h"

namespace zorvik::tools {

namespace {

// How much a finding weighs: a stop means that the next turn ends without
// doing its work.
enum class Level { ok, note, warning, stop };

// These words are also compared as text later: judgeByTheTurn and reportCheckStops look for
// "stop", so its spelling must stay the same there and here.
std::string_view levelName(Level level) {
  switch (level) {
    case Level::ok: return "ok";
    case Level::note: return "note";
    case Level::warning: return "warning";
    case Level::stop: return "stop";
  }
  return "ok";
}

// Eight bytes for each ship's position and two for its cloak flag. A smaller file is only noted,
// since what is missing reads as zeros.
constexpr std::int64_t kShipPositionsSize = 8 * kShipCount;
constexpr std::int64_t kCloakFlagsSize = 2 * kShipCount;
// The warning starts this close to the limit: with a limit of L messages, counts from L - 999 to L
// - 1 are warned of, and L itself is a stop.
constexpr int kOutboxWarningMargin = 1000;

// Serves one call of run, since files_ and findings_ only grow. It holds references to both
// readers and to the turn's facts, which must outlive it.
class Check {
 public:
  Check(GameReader& game, GameReader& current, const Json& turn, std::string realDirectory)
      : game_(game), current_(current), turn_(turn), realDirectory_(std::move(realDirectory)) {}

  Json run() {
    // Stands outside the sections, so that a failure here ends the check instead of becoming one
    // finding among others.
    game_.requireDirectory();
    // A file that cannot be looked into is told, and the dry run says what
    // the turn makes of it.
    auto section = [&](auto&& look) {
      // A section that fails keeps the rows it has already added, and the later ones work with
      // what it left, such as a default config_ or an empty ships_. Only a ToolFailure is caught;
      // another exception ends the check.
      try {
        look();
      } catch (const ToolFailure& failure) {
        finding(Level::warning, std::string("cannot look into it: ") + failure.what());
      }
    };
    // Must come first: checkShipFiles, checkConfigurationValues and checkSpecialCodes all decide
    // by config_.
    section([&] { config_ = checkConfiguration(); });
    section([&] { checkPlanets(); });
    section([&] { checkBuildingTables(); });
    section([&] { checkOutbox(); });
    section([&] { checkLog(); });
    section([&] { checkShipFiles(); });
    // Comes after the tables and the ship files, because it also reads buildings_, factoryFlags_
    // and ships_.
    section([&] { checkConfigurationValues(); });
    // Goes through the rows in files_, so it must follow the sections that add them; a file whose
    // row came later would not have its owner compared.
    section([&] { checkOwners(); });
    section([&] { checkSpecialCodes(); });
    // A completed turn is not enough: the dry run leaves out the commit, which the file system may
    // still refuse.
    bool runs = turn_["completed"].get<bool>() && commitRefused().is_null();
    judgeByTheTurn(runs);
    // Not the turn's stop but the host's: it would deliver torn messages.
    if (!tornOutbox_.empty()) {
      finding(Level::stop, "the outbox is torn: " + tornOutbox_ +
                               "; the host would deliver a message made of bytes that are not its own. Empty or "
                               "mend MESSPNT.TMP and MESS.TMP before the host runs");
    }
    // In the order in which a turn first uses them.
    auto rank = [](const Json& file) {
      std::string name = file["name"].get<std::string>();
      std::ptrdiff_t count = std::ssize(kTurnFileNames);
      // A name that is not in the list gives at == count and falls through to the test for the
      // journal.
      std::ptrdiff_t at = std::find(kTurnFileNames.begin(), kTurnFileNames.end(), name) - kTurnFileNames.begin();
      if (at < count) return at;
      // The journal, which only a cut-off turn leaves, after them.
      return name == "ZORVIK.JNL" ? count : count + 1;
    };
    std::stable_sort(files_.begin(), files_.end(), [&](const Json& a, const Json& b) { return rank(a) < rank(b); });
    // The failure number of a refused commit goes before the turn's own, since in that case the
    // commit is what stops the turn.
    return {{"files", files_},
            {"hullspec", hullspec_},
            {"findings", findings_},
            {"turnWouldRun", runs},
            {"outboxTorn", !tornOutbox_.empty()},
            {"failureNumber", commitRefused().is_null() ? turn_["failureNumber"]
                                                                : commitRefused()["failureNumber"]}};
  }

 private:
  std::string tornOutbox_;  // "" unless the outbox's index is torn or overlapping
  struct Row {
    std::string name;
    std::optional<GameReader::Found> found;
    std::string expected;
  };

  Row look(std::string_view name, std::string expected) {
    return {std::string(name), game_.find(name), std::move(expected)};
  }

  // Adds the row of one file and, beside it, the findings about its other spellings and about a
  // link out of the directory. Without a found entry the variants are still listed in the row, but
  // no finding is made of them.
  void add(const Row& row, Level level, const std::string& text) {
    Json others = Json::array();
    for (const std::string& variant : game_.variantsOf(row.name)) {
      if (!row.found || variant != row.found->entry) others.push_back(utf8FromBytes(variant));
    }
    if (row.found && !others.empty()) {
      finding(Level::warning, row.name + " is there under more than one name: the turn uses " +
                                  printable(row.found->entry) + ", while another program may use " +
                                  printable(others[0].get<std::string>()) + "; keep only one");
    }
    if (row.found) warnOfLinkOut(row);
    // Json text has to be UTF-8 while a file name is plain bytes, so entry is converted here and
    // checkOwners converts it back before it asks the disk. entry is null for a file that is not
    // there, and size is null for all but a regular file; printCheck shows both as "-".
    files_.push_back({{"name", row.name},
                      {"entry", row.found ? Json(utf8FromBytes(row.found->entry)) : Json()},
                      {"otherEntries", others},
                      {"size", row.found && row.found->kind == EntryKind::file ? Json(row.found->size) : Json()},
                      {"expected", row.expected},
                      {"level", levelName(level)},
                      {"text", text}});
  }

  void finding(Level level, const std::string& text) {
    findings_.push_back({{"level", levelName(level)}, {"text", text}});
  }

  static std::string printable(const std::string& entry) { return shownText(Json(utf8FromBytes(entry))); }

  // A host file that is a symbolic link out of the game directory: what it
  // leads to is not the game's, and other programs may change it there.
  void warnOfLinkOut(const Row& row) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path link = realDirectory_ + row.found->entry;
    // symlink_status looks at the link itself; status would follow it and never report a link.
    if (!fs::is_symlink(fs::symlink_status(link, error))) return;
    // Both paths are resolved before they are compared, since the game directory may itself be
    // reached through a link.
    fs::path target = fs::weakly_canonical(link, error);
    fs::path directory = fs::weakly_canonical(realDirectory_, error);
    // The separator at the end keeps a target in /games/one2 from passing as inside /games/one.
    std::string inside = withSeparator(directory.string());
    if (!error && target.string().compare(0, inside.size(), inside) == 0) return;
    finding(Level::warning, row.name + " is a symbolic link that leads out of the game directory (to " +
                                printable(target.string()) + "): keep the game's files in the game directory");
  }

  // What the file system would refuse the turn's commit, or null.
  const Json& commitRefused() const {
    // The method returns a reference, so a lasting null is needed for the case without the key.
    static const Json kNone;
    return turn_.contains("commitRefused") ? turn_["commitRefused"] : kNone;
  }

  // The dry run decides; a row that foresaw a stop the turn does
  // not meet is no stop, and a stop no row foresaw is told here.
  void judgeByTheTurn(bool runs) {
    std::string stop = "stop";
    // Rows only foresee. A full outbox, for example, is a stop for a turn that sends a message; if
    // the dry run completes, this turn does not fail on it and the row becomes a warning.
    for (Json& file : files_) {
      if (runs && file["level"] == stop) {
        file["level"] = "warning";
        file["text"] = file["text"].get<std::string>() + " (not in this turn: its dry run completes)";
      }
    }
    if (runs) return;
    // A refused commit is asked about first, since the turn's own facts may then show no failure
    // at all.
    if (!commitRefused().is_null()) {
      // The turn gets as far as its commit; the file system, asked directly, refuses that.
      finding(Level::stop, commitRefusalText(commitRefused()));
    } else if (turn_["failureNumber"].is_null()) {
      // The dry run's own words on standard error: the file, then the cause.
      std::string said = turn_.contains("stopReason") ? shownLine(turn_["stopReason"]) : std::string();
      constexpr std::string_view kOwnPrefix = "zrvtool: ";
      // A reason with the tool's own prefix is told as it stands, without the prefix. Any other
      // reason, or none, is put down to the parity check.
      if (said.starts_with(kOwnPrefix)) {
        finding(Level::stop, said.substr(kOwnPrefix.size()));
      } else {
        finding(Level::stop, "the turn stops at its parity check of ZORVIK.DAT" + (said.empty() ? "" : ": " + said));
      }
    } else {
      // The turn's own words: the file and the cause.
      std::string cause = turn_["failureCause"].is_null() ? std::string() : shownLine(turn_["failureCause"]);
      finding(Level::stop, "the turn ends with failure " + std::to_string(turn_["failureNumber"].get<int>()) +
                               (cause.empty() ? "" : ": " + cause));
    }
    // The turn's own words are on standard error already.
    findings_.back()["turn"] = true;
  }

  // A directory or device where a file belongs: a turn that opens it ends
  // with failure 75. Returns whether the row was told.
  bool refusedKind(const Row& row) {
    // A missing file also gives false: what its absence means differs from file to file, so the
    // callers judge that themselves.
    if (!row.found || row.found->kind == EntryKind::file) return false;
    add(row, Level::stop,
        std::string(row.found->kind == EntryKind::directory ? "a directory" : "not a regular file") +
            " where the file belongs: a turn ends with failure " + std::to_string(failure::kAccessDenied));
    return true;
  }

  // Returns the configuration that the later sections judge by, and adds the file's row on the
  // way.
  AddonConfig checkConfiguration() {
    Row row = look("ZORVIK.CFG", "50");
    // Nothing can be read from such an entry, so the later sections get a default configuration.
    if (refusedKind(row)) return {};
    if (!row.found) {
      add(row, Level::warning, "missing: the turn creates it with every cost and effect 0; run zrvsetup");
      // Built as an old file full of zeros would be, so that the later checks see the costs and
      // effects of 0 that the turn would start with.
      return upgradeFromOldLayout(std::array<std::uint8_t, kOldConfigurationSize>{});
    }
    ConfigContents contents = configFromBytes(game_.readAll(*row.found, 1 << 20));
    if (contents.layout == ConfigLayout::old) add(row, Level::note, "the older layout: the turn upgrades it to 50 bytes");
    if (contents.layout == ConfigLayout::longer) {
      add(row, Level::warning, "more than 50 bytes: every turn shows \"" + wrongSizeLine(row.found->size) +
                                   "\" and uses the first 50");
    }
    if (contents.layout == ConfigLayout::current) add(row, Level::ok, "the configuration");
    return contents.config;
  }

  void checkPlanets() {
    Row row = look("PDATA.HST", "at least " + std::to_string(PlanetFile::kRecordsEnd));
    if (refusedKind(row)) return;
    if (!row.found) return add(row, Level::stop, "missing: a turn ends with failure " + std::to_string(failure::kPlanetFileMissing));
    // Only a shorter file is refused; bytes beyond the last record are not held against it.
    if (row.found->size < PlanetFile::kRecordsEnd) {
      return add(row, Level::stop, "shorter than its 500 planet records: a turn ends with failure " + std::to_string(failure::kPlanetFileShort));
    }
    add(row, Level::ok, "the host's 500 planets");
  }

  void checkBuildingTables() {
    Row data = look("ZORVIK.DAT", "6000");
    // Empty on purpose: refusedKind has added the row, and a return here would skip the second
    // table below.
    if (refusedKind(data)) {
    } else if (!data.found || data.found->size < 2) {
      add(data, Level::stop, notSetUpText());
    } else if (data.found->size != kBuildingFileSize) {
      // The size alone decides here. The contents are read only once it fits.
      add(data, Level::stop, "fails the parity check: the turn stops and moves it aside; zrvsetup --reset starts "
                             "the tables afresh");
    } else {
      add(data, Level::ok, "passes the parity check");
      // Tells the later checks that buildings_ holds the game's own counts and not a default
      // table.
      parity_ = true;
      buildings_ = buildingTableFromBytes(game_.read(*data.found, 0, kBuildingFileSize));
    }

    Row factories = look("ZORVIK2.DAT", "1000");
    if (refusedKind(factories)) return;
    if (!factories.found) {
      // A missing factory table is a loss only in a game that has played; in a new one there is
      // nothing to lose. If ZORVIK.DAT is unusable too, the row above has its own words, and this
      // stays a note.
      if (parity_ && history().played()) {
        return add(factories, Level::warning, "missing: the turn creates it with no robotic factory; " +
                                                  lostTablesText(history(), {"ZORVIK2.DAT"}, "run zrvsetup"));
      }
      return add(factories, Level::note, "missing: the turn creates it with no robotic factory");
    }
    if (factories.found->size < kFactoryFileSize) {
      // Returns before the table is read: the turn forgets these flags, so factoryFlags_ keeps its
      // default.
      return add(factories, Level::warning, "shorter than 1000 bytes: the turn writes it afresh (\"UPDATING\"), "
                                            "forgetting every robotic factory");
    }
    // Reads no more than the turn keeps of a longer file.
    factoryFlags_ = factoryTableFromBytes(game_.read(*factories.found, 0, kFactoryFileSize));
    if (factories.found->size > kFactoryFileSize) {
      return add(factories, Level::note, "longer than 1000 bytes: the turn cuts it back to its first 1000");
    }
    add(factories, Level::ok, "the robotic factories");
  }

  const GameHistory& history() {
    // Worked out at the first need and then kept, since the rows of both tables may ask for it.
    if (!history_) history_ = gameHistory(game_);
    return *history_;
  }

  // What to do about a game without its ZORVIK.DAT: set it up, unless it
  // has played, when empty tables would forget its buildings.
  std::string notSetUpText() {
    constexpr std::string_view kStops = "the turn stops at its parity check with \"You must run ZRVSETUP.exe first !\"";
    // Asked before the history, because plain advice to run zrvsetup would not help: without
    // planets it refuses the directory.
    if (!game_.find("PDATA.HST")) {
      return "the game is not set up: " + std::string(kStops) + "; and no PDATA.HST is here, so zrvsetup refuses "
             "the directory unless given " + std::string(kWithoutPlanetsOption);
    }
    if (!history().played()) return "the game is not set up: " + std::string(kStops) + "; run zrvsetup";
    std::vector<std::string> missing{"ZORVIK.DAT"};
    std::optional<GameReader::Found> factories = game_.find("ZORVIK2.DAT");
    // An empty ZORVIK2.DAT counts as lost along with the missing ZORVIK.DAT, so the advice names
    // both.
    if (!factories || factories->size == 0) missing.emplace_back("ZORVIK2.DAT");
    return std::string(kStops) + "; " + lostTablesText(history(), missing, "run zrvsetup");
  }

  void checkOutbox() {
    Row index = look("MESSPNT.TMP", "2 + 8 per message");
    Row texts = look("MESS.TMP", "any");
    if (refusedKind(index) || refusedKind(texts)) return;
    std::size_t count = 0;
    std::int64_t textsEnd = 0;
    // An empty index is treated like none. count stays 0, so a missing MESS.TMP is then in order
    // as well.
    if (!index.found || index.found->size == 0) {
      add(index, Level::ok, "no messages yet (the first message creates it)");
    } else {
      Bytes bytes = game_.readAll(*index.found, 2 + 8 * std::int64_t{kOutboxLimit} + 1024);
      OutboxIndex parsed = parseOutboxIndex(bytes);
      count = parsed.entries.size();
      std::int64_t previousEnd = 0;
      for (const OutboxEntry& entry : parsed.entries) {
        // textStart counts from 1. A text with start 1 and length 40 fills offsets 0 to 39 and
        // gives end 40; a next text that starts at 41 gives 40 and just fits, while one at 40
        // gives 39 and overlaps.
        std::int64_t start = std::int64_t{entry.textStart} - 1;
        std::int64_t end = start + entry.textLength;
        // Each text lies behind the one before: a text that reaches back
        // into it was torn or laid over it by some writer.
        if (entry.textLength > 0 && start < previousEnd && tornOutbox_.empty()) {
          tornOutbox_ = "the text of message " + std::to_string(entry.number) + " overlaps the text of the message "
                        "before it in MESS.TMP";
        }
        // The furthest end so far, not the last one: after texts that end at 100 and at 20, one
        // that begins at 50 still overlaps.
        previousEnd = std::max(previousEnd, end);
        textsEnd = std::max(textsEnd, end);
      }
      if (!parsed.damage.empty()) {
        // Only a turn that sends a message meets this failure, and the same holds for the full
        // outbox below.
        add(index, Level::stop, "damaged: " + parsed.damage + ": a turn that sends a message ends with failure " + std::to_string(failure::kBadPosition));
      } else if (count >= static_cast<std::size_t>(kOutboxLimit)) {
        add(index, Level::stop, std::to_string(kOutboxLimit) + " messages, the most it can hold: a turn that sends a message ends with "
                                "failure " + std::to_string(failure::kBadPosition) + " until the host delivers and empties the outbox");
      } else if (count > static_cast<std::size_t>(kOutboxLimit - kOutboxWarningMargin)) {
        add(index, Level::warning, std::to_string(count) + " messages, within " + std::to_string(kOutboxWarningMargin) + " of its limit of " + std::to_string(kOutboxLimit) + ": once it "
                                   "is full, every turn that sends a message ends with failure " + std::to_string(failure::kBadPosition));
      } else {
        add(index, Level::ok, std::to_string(count) + (count == 1 ? " message" : " messages"));
      }
    }
    if (!texts.found) {
      return add(texts, count > 0 ? Level::warning : Level::ok,
                 count > 0 ? "missing, though the index lists messages" : "no messages yet");
    }
    // An overlap found above keeps its place as the reason; the row below is still added for the
    // texts that lie beyond the end.
    if (textsEnd > texts.found->size && tornOutbox_.empty()) {
      tornOutbox_ = "the index places texts up to byte " + std::to_string(textsEnd) + " of MESS.TMP, beyond its end (" +
                    std::to_string(texts.found->size) + " bytes)";
    }
    if (textsEnd > texts.found->size) {
      // Only a warning in the row, since the turn itself is not said to fail on it. The stop comes
      // from tornOutbox_, at the end of run.
      return add(texts, Level::warning, "the index places texts up to byte " + std::to_string(textsEnd) +
                                            ", beyond its end");
    }
    add(texts, Level::ok, "the texts of the messages");
  }

  void checkLog() {
    Row log = look("ZORVIK.LOG", "any");
    if (refusedKind(log)) return;
    add(log, Level::ok, log.found ? "the turn appends its entry" : "none yet (the turn creates it)");
    Row journal = look("ZORVIK.JNL", "none");
    if (journal.found) {
      // A journal that the next run undoes by itself is a warning; one that makes every run stop
      // is a stop.
      JournalVerdict verdict = journalVerdict(game_);
      add(journal, verdict.stops ? Level::stop : Level::warning, verdict.text);
    } else {
      add(journal, Level::ok, "absent (a turn keeps it only while it runs)");
    }
  }

  void checkShipFiles() {
    bool cloaking = cloakingIsOn(config_);
    bool jumping = randomJumpIsOn(config_);
    Row ships = look("SHIP.HST", "at least " + std::to_string(ShipFile::kRecordsEnd));
    // SHIP.HST serves both rules, so it is unused only with both off; each file below belongs to
    // one rule.
    if (!cloaking && !jumping) {
      add(ships, Level::ok, "not used (both ship rules are off)");
    } else if (!refusedKind(ships)) {
      if (!ships.found) {
        add(ships, Level::note, "missing: the turn creates it empty, and no ship acts");
      } else {
        add(ships, ships.found->size < ShipFile::kRecordsEnd ? Level::note : Level::ok,
            ships.found->size < ShipFile::kRecordsEnd ? "shorter than its 500 ship records: the missing ones read as zeros"
                                                      : "the host's 500 ships");
      }
      // Kept for checkJumpHull, which looks among these ships for the hull that is to jump.
      ships_ = readShips(game_);
    }
    checkRuleFile("SHIPXY.HST", "at least " + std::to_string(kShipPositionsSize), jumping, "the random jump is off",
                  kShipPositionsSize, "the ships' positions", "the first jump creates it");
    checkRuleFile("SCD.HST", "at least " + std::to_string(kCloakFlagsSize), cloaking, "freighter cloaking is off",
                  kCloakFlagsSize, "the cloak flags", "the turn creates it");
    // With 0 as the smallest size no file is too short, so any length passes.
    checkRuleFile("CLOAKC.HST", "any", cloaking, "freighter cloaking is off", 0, "the cloak marks", "the turn creates it");
    checkHullFile(cloaking);
  }

  // The three files differ only in their rule, size and words. Whether the rule is on is asked
  // first, so a directory under such a name is no stop while its rule is off.
  void checkRuleFile(std::string_view name, std::string expected, bool used, const std::string& offText,
                     std::int64_t smallest, const std::string& what, const std::string& missingText) {
    Row row = look(name, std::move(expected));
    if (!used) return add(row, Level::ok, "not used (" + offText + ")");
    if (refusedKind(row)) return;
    if (!row.found) return add(row, Level::note, "missing: " + missingText);
    if (row.found->size < smallest) return add(row, Level::note, "short: what lies beyond its end reads as zeros");
    add(row, Level::ok, what);
  }

  // Follows the turn's own choice: the copy in the game directory if it is large enough, otherwise
  // the one in the current directory. The two places have different smallest sizes, and hullspec_
  // records which one was chosen.
  void checkHullFile(bool cloaking) {
    Row row = look("HULLSPEC.DAT", "at least " + std::to_string(kSmallestGameHullCopy));
    // Filled with nulls at once, so that each return below leaves all four keys for a reader of
    // the facts.
    hullspec_ = {{"used", cloaking}, {"where", Json()}, {"entry", Json()}, {"size", Json()}};
    if (!cloaking) return add(row, Level::ok, "not used (freighter cloaking is off)");
    if (refusedKind(row)) return;
    if (row.found && row.found->size >= kSmallestGameHullCopy) {
      hullspec_.update({{"where", "game directory"}, {"entry", row.found->entry}, {"size", row.found->size}});
      return add(row, Level::ok, "the turn uses this copy");
    }
    std::optional<GameReader::Found> fallback = current_.find("HULLSPEC.DAT");
    // The kind is asked before the size, as the size of a directory says nothing about hull
    // records.
    bool usable = fallback && fallback->kind == EntryKind::file && fallback->size >= kSmallestFallbackHullCopy;
    hullspec_.update({{"where", "current directory"},
                      {"entry", fallback ? Json(fallback->entry) : Json()},
                      {"size", fallback && fallback->kind == EntryKind::file ? Json(fallback->size) : Json()}});
    std::string why = row.found ? "shorter than " + std::to_string(kSmallestGameHullCopy) + " bytes: the turn deletes it and reads " : "missing: the turn reads ";
    if (fallback && fallback->kind != EntryKind::file) {
      return add(row, Level::stop, why + "HULLSPEC.DAT in the current directory, which is not a regular file: the turn ends with failure " + std::to_string(failure::kAccessDenied));
    }
    // Still a warning although the file will do: which one is found depends on the directory in
    // which the command is started.
    if (usable) return add(row, Level::warning, why + "the one in the current directory (" + current_.shownDirectory() + ")");
    add(row, Level::warning, why + "HULLSPEC.DAT in the current directory, which " +
                                 (fallback ? "is shorter than " + std::to_string(kSmallestFallbackHullCopy) + " bytes" : "is missing too") +
                                 ": every hull reads as zeros, and each lookup shows \" NO HULLSPEC FOUND !\"");
  }

  void checkConfigurationValues() {
    std::vector<std::string> free;
    std::vector<std::string> idle;
    std::vector<const BuildingSpec*> buildings(countedBuildings().begin(), countedBuildings().end());
    // The robotic factory is added by hand, as its counts live in a table of their own.
    buildings.push_back(&roboticFactory());
    for (const BuildingSpec* building : buildings) {
      // The catalogue holds member pointers into AddonConfig, so one loop can read the settings of
      // each building.
      if (config_.*building->costSupplies == 0 && config_.*building->costMc == 0) free.emplace_back(building->name);
      if (config_.*building->effect == 0) idle.emplace_back(building->name);
    }
    // One warning takes the place of a list of every name; a missing ZORVIK.CFG, read as zeros,
    // leads here.
    if (free.size() == buildings.size()) {
      finding(Level::warning, "every cost is 0: every building is free (zrvsetup --set changes the costs)");
    } else if (!free.empty()) {
      finding(Level::note, "free of cost: " + joined(free));
    }
    if (!idle.empty()) finding(Level::warning, "with an effect of 0, these do nothing: " + joined(idle));
    std::optional<std::int32_t> hulls = hullsTheTurnFinds(game_, current_);
    for (const ConfigField& field : configFields()) {
      std::int16_t value = field.get(config_);
      if (std::optional<std::string> why = outOfRange(field, value, hulls)) {
        finding(Level::warning, std::string(field.name) + " is " + std::to_string(value) + ", which " + *why);
      }
    }
    checkFamilyPlanningProduct();
    checkJumpHull();
    checkCountsAboveLimit();
  }

  // A file that a run by someone else created (root, say) may refuse the
  // owner's later turns; and a run as root creates such files.
  void checkOwners() {
    // Where the owner of the directory cannot be told, there is nothing to compare with and the
    // section ends.
    std::optional<FileOwner> directory = ownerOf(realDirectory_);
    if (!directory) return;
    std::string owner = shownUser(directory->user);
    std::vector<std::string> others;
    for (const Json& file : files_) {
      if (file["entry"].is_null()) continue;
      std::string entry = bytesFromUtf8(file["entry"].get<std::string>());
      std::optional<FileOwner> found = ownerOf(realDirectory_ + entry);
      // A file whose owner cannot be told is passed over, not counted as another user's.
      if (found && found->user != directory->user) others.push_back(printable(entry) + " (" + shownUser(found->user) + ")");
    }
    if (!others.empty()) {
      finding(Level::warning, "files of the game belong to another user than the game directory's owner " + owner +
                                  ": " + joined(others) + "; a turn run by " + owner +
                                  " is refused what it may not write (failure 75): give them back to " + owner);
    }
    // User 0 is root, whom file permissions do not hold back: its dry run can complete and show
    // nothing of the trouble that the owner would meet later.
    std::optional<std::uint32_t> user = effectiveUser();
    if (user && *user == 0 && directory->user != 0) {
      finding(Level::warning, "this check runs as root, but the game belongs to " + owner +
                                  ": files that a turn run as root creates would belong to root, and " + owner +
                                  "'s later turns would end with failure 75; run zorvik and the tools as " + owner);
    }
  }

  static std::string shownUser(std::uint32_t user) {
    std::string name = userNameOf(user);
    // A user without a name on this system is shown by number.
    return name.empty() ? "uid " + std::to_string(user) : name;
  }

  // The host matches a friendly code that its list does not exempt, so a
  // planet ordering a building could be taken for a friend's.
  void checkSpecialCodes() {
    // This file gets no row of its own: a game without the list passes silently, and only missing
    // codes are told.
    std::optional<GameReader::Found> found = game_.find(kSpecialCodesFile);
    if (!found) return;
    // Which codes matter depends on config_, so the configuration has to be read before this.
    std::vector<std::string> missing = codesMissingFrom(game_.readAll(*found, kLargestSpecialCodesFile),
                                                             codesActedOn(config_));
    if (missing.empty()) return;
    finding(Level::warning, printable(found->entry) + " lacks codes that a turn acts on, so the host may match "
                                "them like any other code: " + blankSeparated(missing) + " (zrvsetup adds them)");
  }

  // The centers' effect is their count times the setting, a 16-bit product
  // that wraps: past 32767 the populations shrink instead.
  void checkFamilyPlanningProduct() {
    std::int32_t centers = config_.maximumFamilyPlannings;
    std::int32_t effect = config_.familyPlanningEffect;
    // A maximum of 400 with an effect of 100 gives 40000, which in 16 bits is -25536; 32767 / 100
    // makes 327 the last count that fits. The product is worked out here in 32 bits, so the test
    // itself does not wrap.
    if (centers <= 0 || effect <= 0 || centers * effect <= 32767) return;
    finding(Level::warning, "maximumFamilyPlannings " + std::to_string(centers) + " times familyPlanningEffect " +
                                std::to_string(effect) + " passes 32767: on a planet with more than " +
                                std::to_string(32767 / effect) + " centers their effect wraps below 0, and its "
                                "populations shrink");
  }

  void checkJumpHull() {
    std::int16_t hull = config_.randomJumpHull;
    // A setting of 0 or below names no hull to look for.
    if (hull <= 0) return;
    bool anyShip = std::any_of(ships_.begin(), ships_.end(), [&](const ShipRecord& ship) { return ship.hullNumber == hull; });
    if (!anyShip) finding(Level::warning, "randomJumpHull is " + std::to_string(hull) + ", but no ship has that hull: none will jump");
  }

  // Each count above 99 adds a note to the run's status text, which may not
  // grow past 32767 bytes.
  void checkCountsAboveLimit() {
    std::int64_t buildingCounts = 0;
    std::int64_t factoryFlags = 0;
    // Without a good ZORVIK.DAT the table was never read, and its default entries are not the
    // game's. The factory flags need no such test: they stay at their default unless the file was
    // read.
    if (parity_) {
      // The entries of both tables are numbered from 1, so the loops run up to and including
      // kEntryCount.
      for (int k = 1; k <= BuildingTable::kEntryCount; ++k) buildingCounts += buildings_.entry(k) > kLargestValidCount ? 1 : 0;
    }
    for (int p = 1; p <= FactoryTable::kEntryCount; ++p) factoryFlags += factoryFlags_.entry(p) > kLargestValidCount ? 1 : 0;
    if (buildingCounts + factoryFlags == 0) return;
    // Adds up the status text as the run would build it: its start, then one note for each bad
    // count. If a note had 40 bytes, 900 of them would add 36000 and pass the limit.
    std::int64_t length = static_cast<std::int64_t>(RunJournal::kStartText.size()) +
                          buildingCounts * static_cast<std::int64_t>(kBadBuildingValueNote.size()) +
                          factoryFlags * static_cast<std::int64_t>(kBadFactoryValueNote.size());
    std::string counts = std::to_string(buildingCounts + factoryFlags) + " counts above " + std::to_string(kLargestValidCount) + " (" +
                         std::to_string(buildingCounts) + " in ZORVIK.DAT, " + std::to_string(factoryFlags) +
                         " in ZORVIK2.DAT)";
    // A text of exactly the greatest length still fits; only one byte more is a stop.
    if (length > static_cast<std::int64_t>(kMaximumTextLength)) {
      return finding(Level::stop, counts + ": their notes pass the 32767 bytes of the log's status text, so the "
                                           "turn ends with failure " + std::to_string(failure::kTextTooLong) + "; zrvsetup --reset starts the tables afresh");
    }
    finding(Level::warning, counts + ": each is noted in the log, and the turn saves " +
                                std::to_string(kSavedForLargeBuildingCount) + " in its place (" +
                                std::to_string(kSavedForLargeFactoryFlag) + " for a factory flag)");
  }

  static std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
      if (!text.empty()) text += ", ";
      text += name;
    }
    return text;
  }

  GameReader& game_;
  // The current directory, where the turn looks for a hull file if the game has no usable one.
  GameReader& current_;
  // completed, failureNumber and failureCause are read without a test, so they must be there;
  // commitRefused and stopReason may be absent.
  const Json& turn_;
  // Entry names are appended to this directly, so it has to end in a separator.
  std::string realDirectory_;
  AddonConfig config_;
  std::vector<ShipRecord> ships_;
  BuildingTable buildings_;
  FactoryTable factoryFlags_;
  bool parity_ = false;
  std::optional<GameHistory> history_;
  Json files_ = Json::array();
  Json findings_ = Json::array();
  Json hullspec_ = Json::object();
};

}  // namespace

Json checkFacts(GameReader& game, GameReader& current, const Json& turn, const std::string& realDirectory) {
  return Check(game, current, turn, realDirectory).run();
}

bool turnWouldRun(const Json& facts) { return facts["turnWouldRun"].get<bool>(); }

// Writes only the stops, one line each: first the rows, with the file's path, then the findings,
// with the directory alone.
void reportCheckStops(const Json& facts, const std::string& directory, std::ostream& err) {
  for (const Json& file : facts["files"]) {
    if (file["level"] != "stop") continue;
    // A missing file has no entry, so the name that the turn looks for takes its place.
    std::string entry = file["entry"].is_null() ? file["name"].get<std::string>() : shownText(file["entry"]);
    err << "zrvtool: " << directory << entry << ": " << file["text"].get<std::string>() << "\n";
  }
  for (const Json& finding : facts["findings"]) {
    if (finding["level"] != "stop" || finding.value("turn", false)) continue;
    // An empty directory stands for the current one and is shown as "."; otherwise nothing would
    // stand before the colon.
    err << "zrvtool: " << (directory.empty() ? std::string(".") : directory) << ": "
        << finding["text"].get<std::string>() << "\n";
  }
}

void warnOfPlayedTurn(Json& facts, GameReader& game) {
  std::string text;
  try {
    std::optional<TurnRecord> last = readTurnRecord(game);
    // Warns only while the guarded files are just as the last recorded turn left them. Once one of
    // them differs, a further turn is in order.
    if (!last || last->files != guardedFilesOf(game)) return;
    text = alreadyPlayedText(*last) + ": zrvtool run refuses another turn on them (zrvtool run --again plays one)";
  } catch (const ToolFailure& failure) {
    text = failure.what();
  }
  facts["findings"].push_back({{"level", levelName(Level::warning)}, {"text", utf8FromBytes(text)}});
}

void printCheck(const Json& facts, std::ostream& out) {
  std::vector<std::vector<std::string>> rows{{"file", "found as", "bytes", "expected", "verdict"}};
  for (const Json& file : facts["files"]) {
    // Other names of the file go last, where their length shifts no column.
    std::string verdict = file["level"].get<std::string>() + ": " + file["text"].get<std::string>();
    for (const Json& other : file["otherEntries"]) verdict += " (also " + shownText(other) + ", which the turn does not use)";
    rows.push_back({file["name"].get<std::string>(), file["entry"].is_null() ? "-" : shownText(file["entry"]),
                    file["size"].is_null() ? "-" : std::to_string(file["size"].get<std::int64_t>()),
                    file["expected"].get<std::string>(), verdict});
  }
  // One letter for each of the five columns; a further column needs a letter here as well as a
  // heading.
  out << formatTable(rows, "llrll");
  for (const Json& finding : facts["findings"]) {
    out << finding["level"].get<std::string>() << ": " << finding["text"].get<std::string>() << "\n";
  }
  // A turn that would stop takes the last line even if the outbox is torn as well; the finding
  // about the outbox has been printed above in either case.
  if (!turnWouldRun(facts)) {
    out << "A turn would stop: see the lines marked stop.\n";
  } else if (facts.value("outboxTorn", false)) {
    out << "A turn would run, but the host would deliver torn messages: see the line marked stop.\n";
  } else {
    out << "A turn would run.\n";
  }
}

}  // namespace zorvik::tools
