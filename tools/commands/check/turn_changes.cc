/*
 * Compares a game before and after a turn and describes the difference as one Json object, which a
 * second function prints as text. Both sides are read through GameReader: describeTurn collects
 * the directory entries that concern a turn, compares them by content, then decodes planets,
 * ships, tables, outbox and log to say what changed inside them. Files that are missing or cannot
 * be used come through as nullopt, so one bad file costs its own section and not the whole
 * description. The printer relies on the keys and shapes that describeTurn builds.
 */
#include "commands/check/turn_changes.h"

#include <algorithm>
#include <array>
#include <set>

#include "commands/show/show_log.h"
#include "commands/show/show_messages.h"
#include "gamefiles/counted.h"
#include "gamefiles/host_records.h"
#include "gamefiles/log_contents.h"
#include "gamefiles/outbox_contents.h"
#include "gamefiles/printable_text.h"
#include "gamefiles/record_fields.h"
#include "gamefiles/state_contents.h"
#include "gamefiles/tool_failure.h"
#include "hostfiles/game_limits.h"
#include "hostfiles/little_endian.h"
#include "hostfiles/turn_file_names.h"
#include "platform/byte_text.h"
#include "state/building_catalogue.h"

namespace zorvik::tools {

namespace {

constexpr std::string_view kAddonPrefix = "ZORVIK.";
// Files are compared in pieces of 1 MiB, so that two big files need not be held in memory whole.
constexpr std::int64_t kChunk = 1 << 20;
// How many bytes before the old end of the log are read along with the appended ones.
constexpr std::int64_t kLogWindow = 128;

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  return equalsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

// find, where an entry that cannot be opened (a link that loops, a file
// this user may not read) is still something, of no kind a turn can use.
std::optional<GameReader::Found> findAny(GameReader& game, std::string_view name) {
  try {
    return game.find(name);
  } catch (const ToolFailure&) {
    // The name's exact spelling wins over a case variant, because fileChanges drops a result whose
    // entry differs from the name it asked for. The kind other and size 0 make an entry that fails
    // on both sides compare as unchanged in sameContents.
    std::vector<std::string> variants = game.variantsOf(name);
    std::string entry = std::find(variants.begin(), variants.end(), name) != variants.end() ? std::string(name)
                        : variants.empty()                                                   ? std::string(name)
                                                                                             : variants.front();
    return GameReader::Found{entry, game.directory() + entry, EntryKind::other, 0};
  }
}

// Whether two files hold the same bytes, read a chunk at a time.
bool sameContents(GameReader& one, const GameReader::Found& a, GameReader& other, const GameReader::Found& b,
                  const KnownSame& knownSame) {
  // The cheap tests come first: a different size or kind settles it without reading a byte.
  if (a.size != b.size || a.kind != b.kind) return false;
  // Entries that are no files, such as two directories, have no contents to read and count as the
  // same once size and kind agree. knownSame may be empty; where it is set, its yes for the two
  // paths saves the reading.
  if (a.kind != EntryKind::file || (knownSame && knownSame(a.path, b.path))) return true;
  // A file of 2.5 MiB takes three rounds, at 0, 1 MiB and 2 MiB; an empty file takes none and is
  // the same as another empty one.
  for (std::int64_t at = 0; at < a.size; at += kChunk) {
    if (one.read(a, at, kChunk) != other.read(b, at, kChunk)) return false;
  }
  return true;
}

Json fileChanges(GameReader& before, GameReader& after, const std::vector<std::string>& names, std::string_view where,
                 const KnownSame& knownSame) {
  // The set merges a name found on both sides into one row and puts the rows in a fixed order, so
  // callers may pass duplicates. A file whose letter case changed has two names here, and gives
  // one row deleted and one created.
  std::set<std::string> all(names.begin(), names.end());
  Json changes = Json::array();
  for (const std::string& entry : all) {
    std::optional<GameReader::Found> old = findAny(before, entry);
    std::optional<GameReader::Found> now = findAny(after, entry);
    if (old && old->entry != entry) old.reset();  // only this very entry, not a case variant of it
    if (now && now->entry != entry) now.reset();
    std::string change;
    if (!old && now) change = "created";
    if (old && !now) change = "deleted";
    if (old && now && !sameContents(before, *old, after, *now, knownSame)) change = "changed";
    if (change.empty()) continue;
    // The size of a side where the entry does not exist is null, not 0, so that the printer can
    // tell a missing file from an empty one.
    changes.push_back({{"where", where},
                       {"entry", utf8FromBytes(entry)},
                       {"change", change},
                       {"oldSize", old ? Json(old->size) : Json()},
                       {"newSize", now ? Json(now->size) : Json()}});
  }
  return changes;
}

// Compares two records field by field through the given table of fields. An empty result means
// that the records are equal byte for byte, since a difference that no field shows still adds a
// row; callers use this to skip a record. The friendly code is compared as text, the other fields
// as numbers.
template <typename Record>
Json fieldChanges(const Record& old, const Record& now, const std::vector<RecordField<Record>>& fields) {
  Json changes = Json::array();
  for (const RecordField<Record>& field : fields) {
    Json was = field.isFriendlyCode ? Json(utf8FromBytes(old.friendlyCode.text())) : Json(field.number(old));
    Json is = field.isFriendlyCode ? Json(utf8FromBytes(now.friendlyCode.text())) : Json(field.number(now));
    if (was != is) changes.push_back({{"field", field.name}, {"old", was}, {"new", is}});
  }
  // Bytes the add-on does not interpret must travel unchanged.
  if (bytesOf(old) != bytesOf(now) && changes.empty()) changes.push_back({{"field", "host bytes"}, {"old", Json()}, {"new", Json()}});
  return changes;
}

// Up to length bytes from the start of the file, or nullopt when the name is missing or is
// something other than a file. Callers thus need no separate test for a directory of that name.
std::optional<Bytes> bytesIfFile(GameReader& game, std::string_view name, std::int64_t length) {
  std::optional<GameReader::Found> found = findAny(game, name);
  if (!found || found->kind != EntryKind::file) return std::nullopt;
  return game.read(*found, 0, length);
}

struct Tables {
  std::optional<BuildingTable> buildings;
  std::optional<FactoryTable> factories;
};

Tables tablesOf(GameReader& game) {
  Tables tables;
  // The building table is decoded from a file of exactly the expected size; at any other size it
  // stays nullopt, and buildingChanges then reports nothing.
  std::optional<GameReader::Found> data = findAny(game, "ZORVIK.DAT");
  if (data && data->kind == EntryKind::file && data->size == kBuildingFileSize) {
    tables.buildings = buildingTableFromBytes(game.read(*data, 0, kBuildingFileSize));
  }
  if (std::optional<Bytes> bytes = bytesIfFile(game, "ZORVIK2.DAT", kFactoryFileSize)) {
    tables.factories = factoryTableFromBytes(*bytes);
  }
  return tables;
}

// The planets of a game, or none when its planet file cannot be used.
std::optional<std::vector<PlanetRecord>> planetsOf(GameReader& game) {
  try {
    return readPlanets(game);
  } catch (const ToolFailure&) {
    return std::nullopt;
  }
}

// Needs the table of both sides, because counts cannot be compared with a table that is not there.
// The planets serve just to name the planet of a record, and may be missing.
Json buildingChanges(const Tables& old, const Tables& now, const std::optional<std::vector<PlanetRecord>>& planets) {
  Json changes = Json::array();
  if (!old.buildings || !now.buildings) return changes;
  for (int i = 1; i <= kPlanetCount; ++i) {
    for (int kind = 1; kind <= kBuildingKindCount; ++kind) {
      std::int16_t was = old.buildings->count(i, static_cast<BuildingKind>(kind));
      std::int16_t is = now.buildings->count(i, static_cast<BuildingKind>(kind));
      if (was == is) continue;
      // Records count from 1 and the vector from 0, so record 1 takes its id from element 0.
      // Without planets the id is null, which the printer shows as a dash.
      Json planetId = planets ? Json((*planets)[static_cast<std::size_t>(i - 1)].planetId.get()) : Json();
      changes.push_back({{"record", i}, {"planetId", planetId}, {"kind", buildingOf(static_cast<BuildingKind>(kind)).key},
                         {"old", was}, {"new", is}});
    }
  }
  return changes;
}

Json factoryChanges(const Tables& old, const Tables& now) {
  Json changes = Json::array();
  if (!old.factories && !now.factories) return changes;
  // A missing table is compared as a freshly constructed one, so a turn that creates ZORVIK2.DAT
  // shows the flags that differ from that state. This is unlike buildingChanges, which gives up
  // when one side is missing.
  FactoryTable none;
  const FactoryTable& was = old.factories ? *old.factories : none;
  const FactoryTable& is = now.factories ? *now.factories : none;
  for (int p = 1; p <= FactoryTable::kEntryCount; ++p) {
    if (was.flag(p) != is.flag(p)) changes.push_back({{"planetId", p}, {"old", was.flag(p)}, {"new", is.flag(p)}});
  }
  return changes;
}

// Pairs the records by place, not by planet id, and so needs both vectors to have the same length.
// The id shown is the one after the turn.
Json planetChanges(const std::optional<std::vector<PlanetRecord>>& old, const std::optional<std::vector<PlanetRecord>>& now) {
  Json changes = Json::array();
  if (!old || !now) return changes;
  for (std::size_t k = 0; k < old->size(); ++k) {
    Json fields = fieldChanges((*old)[k], (*now)[k], planetFields());
    if (fields.empty()) continue;
    changes.push_back({{"record", k + 1}, {"planetId", (*now)[k].planetId.get()}, {"changes", fields}});
  }
  return changes;
}

// Decodes little-endian 16-bit entries into a vector of always count values. Entries that the file
// does not hold stay 0, so a missing or short file needs no special case in the caller. Five bytes
// fill entries 0 and 1; the fifth byte is half an entry and is ignored.
std::vector<std::int16_t> int16Entries(const std::optional<Bytes>& bytes, std::size_t count) {
  std::vector<std::int16_t> values(count);
  if (!bytes) return values;
  for (std::size_t k = 0; k < count && 2 * k + 1 < bytes->size(); ++k) {
    values[k] = recordFromBytes<Int16LE>(std::array<std::uint8_t, 2>{(*bytes)[2 * k], (*bytes)[2 * k + 1]});
  }
  return values;
}

// Ship i's position in SHIPXY.HST; nullopt where the file holds none.
std::optional<std::pair<std::int16_t, std::int16_t>> positionOf(const std::optional<Bytes>& bytes, std::size_t i) {
  // The records are 8 bytes apart and i counts from 0; x and y are the first two 16-bit values.
  // For i = 2 they lie at offsets 16 and 18, so the file must hold at least 20 bytes.
  if (!bytes || bytes->size() < 8 * i + 4) return std::nullopt;
  auto at = [&](std::size_t offset) {
    return recordFromBytes<Int16LE>(std::array<std::uint8_t, 2>{(*bytes)[offset], (*bytes)[offset + 1]}).get();
  };
  return std::make_pair(at(8 * i), at(8 * i + 2));
}

Json positionJson(const std::optional<std::pair<std::int16_t, std::int16_t>>& position) {
  if (!position) return Json();
  return Json::array({position->first, position->second});
}

// The ships of a game, or nullopt when reading them fails, so that the comparison goes on without
// them.
std::optional<std::vector<ShipRecord>> shipsOf(GameReader& game) {
  try {
    return readShips(game);
  } catch (const ToolFailure&) {
    return std::nullopt;
  }
}

// A ship's position as the turn reads and writes it: in its SHIP.HST record.
std::pair<std::int16_t, std::int16_t> recordPosition(const ShipRecord& ship) {
  return {ship.positionX.get(), ship.positionY.get()};
}

// Joins four files by record place: SHIP.HST gives the ship, and SCD.HST, CLOAKC.HST and
// SHIPXY.HST hold an entry for the same index. A ship gets one row when any of them differs. The
// loop indexes both ship vectors up to kShipCount unchecked, so readShips must deliver that many
// records.
Json shipChanges(GameReader& before, GameReader& after) {
  std::optional<std::vector<ShipRecord>> oldRecords = shipsOf(before);
  std::optional<std::vector<ShipRecord>> newRecords = shipsOf(after);
  // A SHIP.HST that is no file (a directory, say) on either side: the turn
  // used no ship of it.
  if (!oldRecords || !newRecords) return Json::array();
  const std::vector<ShipRecord>& oldShips = *oldRecords;
  const std::vector<ShipRecord>& newShips = *newRecords;
  constexpr auto kFlags = static_cast<std::size_t>(kShipCount);
  // A missing file reads as zeros here, so a flag or mark that the turn sets in a newly created
  // file shows as a change from 0.
  std::vector<std::int16_t> oldFlags = int16Entries(bytesIfFile(before, "SCD.HST", 2 * kShipCount), kFlags);
  std::vector<std::int16_t> newFlags = int16Entries(bytesIfFile(after, "SCD.HST", 2 * kShipCount), kFlags);
  std::vector<std::int16_t> oldMarks = int16Entries(bytesIfFile(before, "CLOAKC.HST", 2 * kShipCount), kFlags);
  std::vector<std::int16_t> newMarks = int16Entries(bytesIfFile(after, "CLOAKC.HST", 2 * kShipCount), kFlags);
  std::optional<Bytes> oldPositions = bytesIfFile(before, "SHIPXY.HST", 8 * kShipCount);
  std::optional<Bytes> newPositions = bytesIfFile(after, "SHIPXY.HST", 8 * kShipCount);

  Json changes = Json::array();
  for (std::size_t k = 0; k < kFlags; ++k) {
    Json fields = fieldChanges(oldShips[k], newShips[k], shipFields());
    // Positions stay optional, unlike flags and marks, because a record that the file does not
    // hold must be told from a ship at (0, 0).
    auto oldPosition = positionOf(oldPositions, k);
    auto newPosition = positionOf(newPositions, k);
    bool flagChanged = oldFlags[k] != newFlags[k];
    bool markChanged = oldMarks[k] != newMarks[k];
    bool moved = recordPosition(oldShips[k]) != recordPosition(newShips[k]);
    // A record that SHIPXY.HST did not hold and that the turn's write of
    // another ship's record filled with zeros is no change of this ship.
    bool positionsChanged = oldPosition ? oldPosition != newPosition
                                        : newPosition && *newPosition != std::make_pair<std::int16_t, std::int16_t>(0, 0);
    if (fields.empty() && !flagChanged && !markChanged && !moved && !positionsChanged) continue;
    // The event is a short wording on top of the raw values. A flag going from 0 to 1 starts
    // cloaking and one going from nonzero to 0 is cleared; another change, such as 1 to 2, gets no
    // wording but still appears under cloakFlag. A ship that does both reads "starts cloaking,
    // jumps".
    std::string event;
    if (oldFlags[k] == 0 && newFlags[k] == 1) event = "starts cloaking";
    if (oldFlags[k] != 0 && newFlags[k] == 0) event = "cloak flag cleared";
    if (moved) event = event.empty() ? "jumps" : event + ", jumps";
    Json change = {{"index", k + 1},
                   {"shipId", newShips[k].shipId.get()},
                   {"owner", newShips[k].owner.get()},
                   {"event", event.empty() ? Json() : Json(event)},
                   {"changes", fields}};
    if (flagChanged) change["cloakFlag"] = {{"old", oldFlags[k]}, {"new", newFlags[k]}};
    if (markChanged) change["cloakMark"] = {{"old", oldMarks[k]}, {"new", newMarks[k]}};
    // The key position exists just for ships that moved. describeTurn and the printer test for its
    // presence, so it must not be added with a null value for the others.
    if (moved) {
      change["position"] = {{"old", positionJson(recordPosition(oldShips[k]))},
                            {"new", positionJson(recordPosition(newShips[k]))},
                            {"random", true}};
    }
    if (positionsChanged) {
      change["positionsFile"] = {{"old", positionJson(oldPosition)}, {"new", positionJson(newPosition)}};
    }
    changes.push_back(change);
  }
  return changes;
}

// Takes the messages after the old count as the new ones: with 3 in the outbox before, reading
// starts at message 4. The result has two shapes, an array of messages or, when an outbox on
// either side cannot be read, an object with the problem.
Json messageChanges(GameReader& before, GameReader& after) {
  try {
    int first = outboxCount(before) + 1;
    Json messages = Json::array();
    // The lower bound of 1 keeps the start valid even if the count before were negative.
    for (const OutboxMessage& message : readOutboxFrom(after, std::max(first, 1))) messages.push_back(messageJson(message));
    return messages;
  } catch (const ToolFailure& damaged) {
    return {{"problem", damaged.what()}};
  }
}

// The entry a turn appended: the last of the log, when the log changed.
Json logChange(GameReader& before, GameReader& after, const KnownSame& knownSame) {
  std::optional<GameReader::Found> old = findAny(before, "ZORVIK.LOG");
  std::optional<GameReader::Found> now = findAny(after, "ZORVIK.LOG");
  if (!now || now->kind != EntryKind::file) return Json();
  // With an unchanged log the last entry belongs to an earlier turn, so nothing is reported.
  if (old && old->kind == EntryKind::file && sameContents(before, *old, after, *now, knownSame)) return Json();
  // Starts a little before the old end instead of parsing the whole log. If it grew from 1000 to
  // 1300 bytes, reading starts at 872 and takes 428 bytes; an old log of 100 bytes is read from 0.
  // The second argument of parseLog tells it whether the text begins partway into the log.
  std::int64_t from = old ? std::max<std::int64_t>(0, old->size - kLogWindow) : 0;
  LogContents contents = parseLog(after.read(*now, from, now->size - from), from > 0);
  if (contents.entries.empty()) return Json();
  return logEntryJson(contents.entries.back());
}

}  // namespace

// Picks the entries that carry a host file name of the turn or the add-on's prefix, in any letter
// case. They are returned as spelled in the directory, which fileChanges needs because it matches
// exact entries.
std::vector<std::string> turnFileEntries(GameReader& game) {
  std::vector<std::string> entries;
  for (const std::string& entry : game.entries()) {
    bool hostFile = std::any_of(kTurnFileNames.begin(), kTurnFileNames.end(), [&](std::string_view name) {
      return equalsIgnoringAsciiCase(entry, name);
    });
    if (hostFile || startsWithIgnoringCase(entry, kAddonPrefix)) entries.push_back(entry);
  }
  return entries;
}

Json describeTurn(GameReader& before, GameReader& after, GameReader& currentBefore, GameReader& currentAfter,
                  const KnownSame& knownSame) {
  // Names from both sides are needed: the first list alone would miss created files, the second
  // deleted ones.
  std::vector<std::string> names = turnFileEntries(before);
  for (const std::string& entry : turnFileEntries(after)) names.push_back(entry);
  Json files = fileChanges(before, after, names, "game directory", knownSame);
  // In the current directory just the copies of HULLSPEC.DAT matter; their rows join the same list
  // and are told apart by where.
  std::vector<std::string> hullCopies = currentBefore.variantsOf("HULLSPEC.DAT");
  for (const std::string& entry : currentAfter.variantsOf("HULLSPEC.DAT")) hullCopies.push_back(entry);
  for (const Json& change : fileChanges(currentBefore, currentAfter, hullCopies, "current directory", knownSame)) files.push_back(change);

  std::optional<std::vector<PlanetRecord>> oldPlanets = planetsOf(before);
  std::optional<std::vector<PlanetRecord>> newPlanets = planetsOf(after);
  Tables oldTables = tablesOf(before);
  Tables newTables = tablesOf(after);
  Json ships = shipChanges(before, after);
  // Where ships jump, the dry run drew its own positions; the real turn draws others.
  bool randomPositions = std::any_of(ships.begin(), ships.end(), [](const Json& ship) { return ship.contains("position"); });
  // printTurnChanges looks these keys up without testing that they exist, so a key that is renamed
  // or dropped here must be changed there too.
  return {{"messages", messageChanges(before, after)},
          {"buildings", buildingChanges(oldTables, newTables, newPlanets)},
          {"factories", factoryChanges(oldTables, newTables)},
          {"planets", planetChanges(oldPlanets, newPlanets)},
          {"ships", ships},
          {"jumpPositionsAreRandom", randomPositions},
          {"log", logChange(before, after, knownSame)},
          {"files", files}};
}

namespace {

// Strings go through shownText and get quotes, so that a friendly code with blanks at its ends
// stays visible; numbers and flags print as they are.
std::string valueText(const Json& value) {
  if (value.is_null()) return "-";
  if (value.is_string()) return "\"" + shownText(value) + "\"";
  return value.dump();
}

// Joins the rows of fieldChanges with commas, as in "a 5 -> 7, b 1 -> 2". The row for host bytes
// has no values and reads "host bytes - -> -".
std::string changesText(const Json& changes) {
  std::string text;
  for (const Json& change : changes) {
    if (!text.empty()) text += ", ";
    text += change["field"].get<std::string>() + " " + valueText(change["old"]) + " -> " + valueText(change["new"]);
  }
  return text;
}

std::string positionText(const Json& position) {
  if (position.is_null()) return "none";
  return "(" + position[0].dump() + ", " + position[1].dump() + ")";
}

}  // namespace

// Prints an object built by describeTurn, section by section. Each section starts with its count,
// so an empty one still shows as 0.
void printTurnChanges(const Json& changes, std::ostream& out) {
  const Json& messages = changes["messages"];
  // An object in place of the array is how messageChanges reports an outbox that could not be
  // read.
  if (messages.is_object()) {
    out << "Messages: the outbox cannot be read afterwards: " << messages["problem"].get<std::string>() << "\n";
  } else {
    out << "Messages it would send: " << messages.size() << "\n";
    for (const Json& message : messages) printMessage(message, out);
  }
  out << "Buildings it would change: " << changes["buildings"].size() << "\n";
  for (const Json& change : changes["buildings"]) {
    out << "  record " << change["record"].dump() << " (planet " << valueText(change["planetId"]) << "): "
        << change["kind"].get<std::string>() << " " << change["old"].dump() << " -> " << change["new"].dump() << "\n";
  }
  out << "Robotic factories it would change: " << changes["factories"].size() << "\n";
  for (const Json& change : changes["factories"]) {
    out << "  planet " << change["planetId"].dump() << ": " << change["old"].dump() << " -> " << change["new"].dump() << "\n";
  }
  out << "Planets it would change: " << changes["planets"].size() << "\n";
  for (const Json& planet : changes["planets"]) {
    out << "  record " << planet["record"].dump() << " (planet " << planet["planetId"].dump() << "): "
        << changesText(planet["changes"]) << "\n";
  }
  out << "Ships it would change: " << changes["ships"].size() << "\n";
  for (const Json& ship : changes["ships"]) {
    out << "  ship " << ship["shipId"].dump() << " (record " << ship["index"].dump() << ", player " << ship["owner"].dump()
        << ")";
    if (!ship["event"].is_null()) out << " " << ship["event"].get<std::string>();
    if (ship.contains("position")) {
      out << " from " << positionText(ship["position"]["old"]) << " to " << positionText(ship["position"]["new"]);
    }
    // The parts are collected first because any of them may be absent: the first one present
    // follows a colon and the later ones a semicolon, as in ": a 5 -> 7; cloak flag 0 -> 1".
    std::vector<std::string> parts;
    if (!ship["changes"].empty()) parts.push_back(changesText(ship["changes"]));
    for (const auto& [key, name] : {std::pair{"cloakFlag", "cloak flag"}, std::pair{"cloakMark", "cloak mark"}}) {
      if (ship.contains(key)) parts.push_back(std::string(name) + " " + ship[key]["old"].dump() + " -> " + ship[key]["new"].dump());
    }
    for (std::size_t k = 0; k < parts.size(); ++k) out << (k == 0 ? ": " : "; ") << parts[k];
    out << "\n";
  }
  out << "Log entry it would write: ";
  if (changes["log"].is_null()) {
    out << "none\n";
  } else {
    out << "\n";
    // The single entry is wrapped in an array because printLogEntries takes a list.
    printLogEntries(Json::array({changes["log"]}), out);
  }
  out << "Files it would change: " << changes["files"].size() << "\n";
  for (const Json& file : changes["files"]) {
    out << "  " << shownText(file["entry"]) << " (" << file["where"].get<std::string>() << "): "
        << file["change"].get<std::string>();
    // Both sizes are shown where they differ. A created file, or one changed at the same size,
    // shows the new size alone, and a deleted file shows none.
    if (!file["oldSize"].is_null() && !file["newSize"].is_null() && file["oldSize"] != file["newSize"]) {
      out << ", " << file["oldSize"].dump() << " -> " << counted(file["newSize"].get<std::int64_t>(), "byte");
    } else if (!file["newSize"].is_null()) {
      out << ", " << counted(file["newSize"].get<std::int64_t>(), "byte");
    }
    out << "\n";
  }
}

}  // namespace zorvik::tools
