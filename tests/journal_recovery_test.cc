// What a run makes of a journal that an earlier run left: it puts the game
// back as far as the journal's whole entries go, and never acts on the word
// of a damaged or foreign one.
#include <cerrno>
#include <filesystem>

#include "platform/byte_text.h"
#include "platform/file_system.h"
#include "platform/run_failure.h"
#include "journal/change_journal.h"
#include "journal/checksum.h"
#include "journal/journal_entry.h"
#include "journal/journal_reader.h"
#include "support/foundation_helpers.h"
#include "support/game_test.h"

namespace zorvik::testing {
namespace {

using journal::Entry;
using journal::Kind;
using journal::Place;

constexpr std::string_view kStartLine = "\n Executing Zorvik!  Parity check: ";

Entry touched(Place place, std::string name, bool existed, std::int64_t size) {
  Entry entry;
  entry.kind = Kind::touched;
  entry.place = place;
  entry.name = std::move(name);
  entry.existed = existed;
  entry.size = size;
  return entry;
}

Entry originalBytes(std::string name, std::int64_t offset) {
  Entry entry;
  entry.kind = Kind::originalBytes;
  entry.name = std::move(name);
  entry.offset = offset;
  return entry;
}

Entry writing(Place place, std::string name) {
  Entry entry;
  entry.kind = Kind::writing;
  entry.place = place;
  entry.name = std::move(name);
  return entry;
}

Entry currentDirectoryIs(std::string path) {
  Entry entry;
  entry.kind = Kind::currentDirectory;
  entry.name = std::move(path);
  return entry;
}

// A journal as a run writes it: the header counting the entries, then the
// entries with their data.
struct JournalBytes {
  std::vector<Bytes> encoded;
  Bytes bytes = journal::encodeJournal({});
  std::vector<std::size_t> ends;  // where each entry ends

  JournalBytes& add(const Entry& entry, const Bytes& data = {}) {
    encoded.push_back(journal::encodeEntry(entry, data));
    bytes = journal::encodeJournal(encoded);
    ends.push_back(bytes.size());
    return *this;
  }
  // The same entries with the header counting only the first `counted`.
  Bytes counting(std::size_t counted) const { return journal::encodeJournal(encoded, counted); }
};

class JournalRecoveryTest : public GameTest {
 protected:
  void writeJournal(const Bytes& bytes) { gamekit::writeBytes(pathOf("ZORVIK.JNL"), bytes); }

  // What a run would make of the journal.
  journal::JournalContents contentsOf(const Bytes& bytes) {
    writeJournal(bytes);
    FileSystem files(system);
    File file = *files.openEntry(gameDirectory, "ZORVIK.JNL", false);
    journal::JournalContents contents = journal::readJournal(file);
    file.close();
    return contents;
  }

  // A journal of three entries for ZORVIK.DAT, and the ZORVIK.DAT it puts back.
  JournalBytes threeEntries() {
    JournalBytes journal;
    journal.add(touched(Place::game, "ZORVIK.DAT", true, 6000))
        .add(originalBytes("ZORVIK.DAT", 0), patternBytes(3000, 1))
        .add(originalBytes("ZORVIK.DAT", 3000), patternBytes(3000, 2));
    return journal;
  }
};

// Only what lies past the entries the header counts may be cut off: an
// entry whose change never happened. Anything else is damage.
TEST_F(JournalRecoveryTest, DamageInsideTheCountedEntriesMakesTheJournalUntrusted) {
  const JournalBytes journal = threeEntries();
  const Bytes& whole = journal.bytes;
  const std::size_t secondEnds = journal.ends[1];
  struct Case {
    const char* label;
    std::function<Bytes()> damage;
    std::size_t entries;  // whole entries believed; SIZE_MAX: not trusted
    bool torn;
  };
  const std::size_t untrusted = SIZE_MAX;
  const std::vector<Case> cases = {
      {"whole", [&] { return whole; }, 3, false},
      {"garbage behind the last entry", [&] {
         Bytes bytes = whole;
         bytes.insert(bytes.end(), {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
         return bytes;
       }, 3, true},
      {"a batch past the count cut in half", [&] {
         Bytes bytes = journal.counting(2);
         bytes.resize(bytes.size() - 1500);
         return bytes;
       }, 2, true},
      {"a whole batch past the count", [&] { return journal.counting(2); }, 3, false},
      {"the newer header torn: the older one counts none", [&] {
         Bytes bytes = whole;
         bytes[journal::kHeaderSlotSize + 17] ^= 0x40;
         return bytes;
       }, 3, false},
      {"last counted entry cut in half", [&] { return Bytes(whole.begin(), whole.end() - 1500); }, untrusted, false},
      {"cut at the end of the second entry", [&] { return Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(secondEnds)); }, untrusted, false},
      {"a byte of the second entry flipped", [&] {
         Bytes bytes = whole;
         bytes[secondEnds - 100] ^= 1;
         return bytes;
       }, untrusted, false},
      {"a data length of 2^63 - 1 in the last entry", [&] {
         Bytes bytes = whole;
         // The last 8 bytes of the third entry's fields, before its 3000 bytes of data.
         std::size_t lengthAt = journal.ends[2] - 4 - 3000 - 8;
         for (std::size_t k = 0; k < 8; ++k) bytes[lengthAt + k] = k == 7 ? 0x7f : 0xff;
         return bytes;
       }, untrusted, false},
      {"both headers damaged", [&] {
         Bytes bytes = whole;
         bytes[17] ^= 0x40;
         bytes[journal::kHeaderSlotSize + 17] ^= 0x40;
         return bytes;
       }, untrusted, false},
      {"older format", [&] {
         Bytes bytes = whole;
         bytes[7] = 1;
         return bytes;
       }, untrusted, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    journal::JournalContents contents = contentsOf(c.damage());
    if (c.entries == untrusted) {
      EXPECT_NE(contents.problem, "");
      continue;
    }
    EXPECT_EQ(contents.problem, "");
    EXPECT_EQ(contents.entries.size(), c.entries);
    EXPECT_EQ(contents.tornTail, c.torn);
  }
}

TEST_F(JournalRecoveryTest, EntryThatNoRunWritesMakesTheJournalUntrusted) {
  Entry logAsItWas = touched(Place::game, "ZORVIK.LOG", true, 100);
  Entry bytesAtTwoToThe32 = originalBytes("ZORVIK.LOG", std::int64_t{1} << 32);
  const std::vector<std::pair<const char*, Entry>> strange = {
      {"a path for a name", touched(Place::game, "../PDATA.HST", true, 5)},
      {"a separator in a name", touched(Place::game, "sub/PDATA.HST", true, 5)},
      {"a file no turn touches", touched(Place::game, "PLAYER3.RST", true, 5)},
      {"the journal itself", touched(Place::game, "ZORVIK.JNL", true, 5)},
      {"another file in the current directory", touched(Place::current, "PDATA.HST", false, 0)},
      {"a relative current directory", currentDirectoryIs("games/one/")},
      {"a current directory stepping up", currentDirectoryIs("/games/../etc/")},
      {"a size of 2^62", touched(Place::game, "ZORVIK.LOG", true, std::int64_t{1} << 62)},
      {"a size of 2^63 - 1", touched(Place::game, "ZORVIK.LOG", true, INT64_MAX)},
      {"original bytes far outside the file", bytesAtTwoToThe32},
      {"a negative size", touched(Place::game, "PDATA.HST", true, -1)},
  };
  for (const auto& [label, entry] : strange) {
    SCOPED_TRACE(label);
    JournalBytes journal;
    journal.add(touched(Place::game, "ZORVIK.DAT", true, 6000)).add(logAsItWas).add(entry);
    EXPECT_NE(contentsOf(journal.bytes).problem, "");
  }
}

TEST_F(JournalRecoveryTest, InterruptedTurnIsPutBackBeforeTheTurnIsPlayed) {
  game.writeAll();
  Bytes data = bytesOf("ZORVIK.DAT");
  // The run before had changed ZORVIK.DAT, created CLOAKC.HST and the current
  // directory's HULLSPEC.DAT, and was writing one more entry when it died.
  JournalBytes journal;
  journal.add(touched(Place::game, "ZORVIK.DAT", true, 6000))
      .add(originalBytes("ZORVIK.DAT", 0), data)
      .add(writing(Place::game, "ZORVIK.DAT"))
      .add(touched(Place::game, "CLOAKC.HST", false, 0))
      .add(writing(Place::game, "CLOAKC.HST"))
      .add(currentDirectoryIs(currentDirectory))
      .add(touched(Place::current, "HULLSPEC.DAT", false, 0))
      .add(writing(Place::current, "HULLSPEC.DAT"));
  Bytes torn = journal::encodeEntry(touched(Place::game, "PDATA.HST", false, 0), {});
  journal.bytes.insert(journal.bytes.end(), torn.begin(), torn.begin() + 10);
  writeJournal(journal.bytes);
  gamekit::writeBytes(pathOf("ZORVIK.DAT"), patternBytes(6000, 3));
  gamekit::writeBytes(pathOf("CLOAKC.HST"), {1, 0});
  gamekit::writeBytes(currentDirectory + "HULLSPEC.DAT", {});

  EXPECT_EQ(runTurn(), std::string(kStartLine) + "ok.\n\n");

  EXPECT_NE(diagnostics.text().find("the game is put back as it was before that run"), std::string::npos);
  EXPECT_EQ(bytesOf("ZORVIK.DAT"), data);
  EXPECT_FALSE(exists("CLOAKC.HST"));
  EXPECT_TRUE(exists("PDATA.HST")) << "the torn entry is not acted on";
  EXPECT_FALSE(std::filesystem::exists(currentDirectory + "HULLSPEC.DAT"));
  EXPECT_FALSE(exists("ZORVIK.JNL"));
  EXPECT_NE(logText(), "");
}

TEST_F(JournalRecoveryTest, JournalThatCannotBeReadEndsTheRunAndIsKept) {
  struct Case {
    const char* label;
    Bytes journal;
    int injectedReadError;
    const char* number;
  };
  auto crafted = [](const Entry& entry, const Bytes& data = {}) {
    JournalBytes journal;
    journal.add(touched(Place::game, "ZORVIK.LOG", true, 10)).add(entry, data);
    return journal.bytes;
  };
  Entry atTheRoot = touched(Place::current, "HULLSPEC.DAT", true, 0);
  JournalBytes currentIsTheRoot;
  currentIsTheRoot.add(currentDirectoryIs("/")).add(atTheRoot).add(writing(Place::current, "HULLSPEC.DAT"));
  const std::vector<Case> cases = {
      {"not a journal of this program", patternBytes(100), 0, "75"},
      {"empty", {}, 0, "75"},
      {"shorter than a header", {'Z', 'R', 'V'}, 0, "75"},
      {"unreadable", threeEntries().bytes, EIO, "57"},
      {"cut inside its counted entries", [&] {
         Bytes bytes = threeEntries().bytes;
         bytes.resize(bytes.size() - 10);
         return bytes;
       }(), 0, "75"},
      {"a file no turn touches", crafted(touched(Place::game, "PLAYER3.RST", true, 0)), 0, "75"},
      {"a size of 2^62", crafted(touched(Place::game, "SHIP.HST", true, std::int64_t{1} << 62)), 0, "75"},
      {"a size far beyond the file", crafted(touched(Place::game, "SHIP.HST", true, std::int64_t{1} << 32)), 0, "75"},
      {"bytes at 2^40", crafted(originalBytes("ZORVIK.LOG", std::int64_t{1} << 40), {1}), 0, "75"},
      {"a file at the root to put back", currentIsTheRoot.bytes, 0, "75"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove_all(gameDirectory);
    std::filesystem::create_directory(gameDirectory);
    game.writeAll();
    writeJournal(c.journal);
    if (c.injectedReadError != 0) system.failOn(Operation::read, "ZORVIK.JNL", c.injectedReadError);
    auto before = snapshotOf(gameDirectory);
    std::size_t said = diagnostics.text().size();

    EXPECT_EQ(runTurn(), std::string(kStartLine) + " Error nr.  " + c.number + " \n");

    EXPECT_EQ(snapshotOf(gameDirectory), before);
    if (std::string_view(c.number) == "75") {
      EXPECT_NE(diagnostics.text().find("zrvsetup --set-aside-journal", said), std::string::npos) << diagnostics.text();
    }
  }
}

// A link where the journal names a file: the recovery would write through it
// to wherever it points. It refuses before it changes anything.
TEST_F(JournalRecoveryTest, JournalNamingASymbolicLinkIsNotActedOn) {
  game.writeAll();
  std::string outside = root + "outside.dat";
  gamekit::writeBytes(outside, patternBytes(50, 9));
  std::error_code noLinks;
  std::filesystem::create_symlink(outside, pathOf("CLOAKC.HST"), noLinks);
  if (noLinks) GTEST_SKIP() << "no symbolic links here: " << noLinks.message();
  JournalBytes journal;
  journal.add(touched(Place::game, "CLOAKC.HST", true, 50)).add(originalBytes("CLOAKC.HST", 0), patternBytes(50, 1));
  writeJournal(journal.bytes);
  auto before = snapshotOf(gameDirectory);

  EXPECT_EQ(runTurn(), std::string(kStartLine) + " Error nr.  75 \n");

  EXPECT_EQ(gamekit::readBytes(outside), patternBytes(50, 9));
  EXPECT_EQ(snapshotOf(gameDirectory), before);
  EXPECT_NE(diagnostics.text().find("symbolic link"), std::string::npos) << diagnostics.text();
}

// The journal's check: the common CRC-32, the same in one piece or many.
TEST(ChecksumTest, IsTheCommonCrc32InOnePieceOrMany) {
  const std::string digits = "123456789";
  EXPECT_EQ(crc32(textBytes(digits)), 0xCBF43926u);
  EXPECT_EQ(crc32({}), 0u);
  Bytes bytes = patternBytes(1000);
  std::uint32_t whole = crc32(bytes);
  for (std::size_t split : {1u, 7u, 8u, 9u, 500u, 999u}) {
    std::span<const std::uint8_t> all(bytes);
    EXPECT_EQ(crc32(all.subspan(split), crc32(all.first(split))), whole) << split;
  }
}

}  // namespace
}  // namespace zorvik::testing
