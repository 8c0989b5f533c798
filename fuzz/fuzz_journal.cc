// The reader of the rollback journal and the undo from it, on any journal
// bytes: raw ones, and journals made of fuzzed entries with their checksums
// right, which reach the undo itself.
//
// Properties: reading never fails but with the trap's failure; every entry
// read is exactly the bytes that writing it gives, the entries following each
// other from the header on; the undo changes nothing outside the game and
// current directories; an undo that fails leaves the journal as it was; one
// that succeeds removes it and leaves every file as the first entry about it
// says the run found it.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "fuzz_input.h"
#include "fuzz_place.h"
#include "gamekit/game_builder.h"
#include "platform/run_failure.h"
#include "journal/change_journal.h"
#include "journal/interrupted_turn.h"
#include "journal/journal_reader.h"

namespace zorvik::fuzz {
namespace {

using journal::Entry;
using journal::Kind;
using journal::Place;

struct JournalCase {
  Bytes journal;
  std::map<std::string, Bytes> gameFiles;
};

// Byte 0, bit 0 set: the rest is the journal as it is. Otherwise the rest is
// a sequence of changes, each a byte (taken modulo 5) and its operands:
//   0 entry (see readJournalEntry), appended with the header rewritten;
//   1 append: length (2), bytes;   2 patch: offset (2), length (1), bytes;
//   3 cut: size (2);               4 file: a known name (1), length (2),
//     bytes: a file of the game directory.
JournalCase decode(std::span<const std::uint8_t> input, const std::string& currentDirectory) {
  JournalCase made;
  made.gameFiles["PDATA.HST"] = Bytes(300, 0x11);
  made.gameFiles["ZORVIK.CFG"] = Bytes(50, 0x22);
  made.gameFiles["MESS.TMP"] = Bytes(100, 0x33);
  ByteReader reader(input);
  if ((reader.u8() & 1) != 0) {
    made.journal = reader.bytes(input.size());
    return made;
  }
  while (!reader.atEnd()) {
    switch (reader.u8() % 5) {
      case 0:
        appendToJournal(made.journal, readJournalEntry(reader, currentDirectory));
        break;
      case 1: {
        Bytes more = reader.bytes(reader.u16());
        made.journal.insert(made.journal.end(), more.begin(), more.end());
        break;
      }
      case 2: {
        std::uint16_t offset = reader.u16();
        Bytes bytes = reader.bytes(reader.u8());
        if (made.journal.size() < offset + bytes.size()) made.journal.resize(offset + bytes.size(), 0);
        std::copy(bytes.begin(), bytes.end(), made.journal.begin() + offset);
        break;
      }
      case 3:
        made.journal.resize(std::min<std::size_t>(made.journal.size(), reader.u16()));
        break;
      case 4: {
        std::string name(kKnownNames[reader.u8() % kKnownNames.size()]);
        made.gameFiles[name] = reader.bytes(reader.u16());
        break;
      }
    }
  }
  return made;
}

void writeCase(const FuzzPlace& place, const JournalCase& made) {
  GameFiles none;
  writeGame(place, none);
  for (const auto& [name, bytes] : made.gameFiles) gamekit::writeBytes(place.game + name, bytes);
  gamekit::writeBytes(place.current + "HULLSPEC.DAT", Bytes(60, 0x44));
  gamekit::writeBytes(place.game + std::string(ChangeJournal::kName), made.journal);
}

// The entries read are the journal's own bytes, one after the other.
void checkRead(const Bytes& journalBytes, const journal::JournalContents& contents) {
  std::size_t at = journal::kHeaderSize;
  for (const Entry& entry : contents.entries) {
    require(entry.dataAt >= 0 && entry.dataLength >= 0 &&
                static_cast<std::size_t>(entry.dataAt + entry.dataLength) <= journalBytes.size(),
            "an entry's data lies outside the journal");
    std::span<const std::uint8_t> data(journalBytes.data() + entry.dataAt, static_cast<std::size_t>(entry.dataLength));
    Bytes encoded = journal::encodeEntry(entry, data);
    require(at + encoded.size() <= journalBytes.size() &&
                std::equal(encoded.begin(), encoded.end(), journalBytes.begin() + static_cast<std::ptrdiff_t>(at)),
            "an entry read is not the bytes that writing it gives, at " + std::to_string(at));
    require(journal::isPlainName(entry.name) || entry.kind == Kind::currentDirectory, "an entry with a path for a name");
    at += encoded.size();
  }
}

// The entries that an undo acts on: those in the current directory only
// behind the entry that says where it is.
std::vector<Entry> usedEntries(const journal::JournalContents& contents, std::optional<std::string>& current) {
  std::vector<Entry> used;
  for (const Entry& entry : contents.entries) {
    if (entry.kind == Kind::currentDirectory && !current) current = entry.name;
    if (entry.place == Place::current && !current) break;
    used.push_back(entry);
  }
  return used;
}

// After a successful undo, a file is as the first entry about it found it.
void checkUndone(const FuzzPlace& place, const std::vector<Entry>& entries, const std::optional<std::string>& current) {
  std::map<std::pair<Place, std::string>, const Entry*> first;
  for (const Entry& entry : entries) {
    if (entry.kind == Kind::currentDirectory) continue;
    first.try_emplace({entry.place, entry.name}, &entry);
    if (entry.kind == Kind::renamed) first.try_emplace({entry.place, entry.newName}, &entry);
  }
  for (const auto& [key, entry] : first) {
    // An entry about the journal itself (never written, but it checks out)
    // loses to the journal's own removal.
    if (entry->kind != Kind::touched || key.second == ChangeJournal::kName) continue;
    std::string directory = key.first == Place::game ? place.game : *current;
    std::string path = directory + key.second;
    std::error_code error;
    bool present = std::filesystem::is_regular_file(path, error);
    require(present == entry->existed, path + (entry->existed ? " is missing after the undo" : " is left after the undo"));
    if (present) {
      auto size = static_cast<std::int64_t>(std::filesystem::file_size(path, error));
      require(size == entry->size, path + " has " + std::to_string(size) + " bytes after the undo, not " +
                                       std::to_string(entry->size));
    }
  }
}

void checkJournal(const JournalCase& made) {
  const FuzzPlace& place = fuzzPlace();
  writeCase(place, made);
  ConfinedSystemCalls calls(place);
  FileSystem files(calls);

  journal::JournalContents contents;
  bool readable = true;
  {
    std::optional<File> file = files.openEntry(place.game, std::string(ChangeJournal::kName), false);
    require(file.has_value(), "the journal written cannot be opened");
    try {
      contents = journal::readJournal(*file);
    } catch (const RunFailure&) {
      readable = false;
    }
    file->close();
  }
  if (readable) checkRead(made.journal, contents);

  bool undone = false;
  try {
    undone = undoInterruptedTurn(files, place.game);
  } catch (const RunFailure&) {
  }
  require(calls.firstEscape().empty(), "the undo changed " + calls.firstEscape());
  std::string journalPath = place.game + std::string(ChangeJournal::kName);
  if (!undone) {
    require(gamekit::fileExists(journalPath) && gamekit::readBytes(journalPath) == made.journal,
            "an undo that failed changed or removed its journal");
    return;
  }
  require(readable, "a journal that cannot be read was undone");
  require(!gamekit::fileExists(journalPath), "a finished undo left its journal");
  std::optional<std::string> current;
  std::vector<Entry> used = usedEntries(contents, current);
  checkUndone(place, used, current);
}

}  // namespace
}  // namespace zorvik::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zorvik::fuzz::fuzzPlace();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const zorvik::fuzz::FuzzPlace& place = zorvik::fuzz::placeForInput();
  zorvik::fuzz::checkJournal(zorvik::fuzz::decode({data, size}, place.current));
  return 0;
}
