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

Entry currentDirectoryIs(std::string path) {
  Entry entry;
  entry.kind = Kind::currentDirectory;
  entry.name = std::move(path);
  return entry;
}

// A journal as a run writes it: the header with the size of the entries,
// then the entries with their data.
struct JournalBytes {
  Bytes bytes = journal::encodeHeader(static_cast<std::int64_t>(journal::kHeaderSize));
  std::vector<std::size_t> ends;  // where each entry ends

  JournalBytes& add(const Entry& entry, const Bytes& data = {}) {
    Bytes encoded = journal::encodeEntry(entry, data);
    bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    ends.push_back(bytes.size());
    Bytes header = journal::encodeHeader(static_cast<std::int64_t>(bytes.size()));
    std::copy(header.begin(), header.end(), bytes.begin());
    return *this;
  }
};

class JournalRecoveryTest : public GameTest {
 protected:
  void writeJournal(const Bytes& bytes) { gamekit::writeBytes(pathOf("ZORVIK.JNL"), bytes); }

  // The entries that a run would act on.
  std::vector<Entry> entriesOf(const Bytes& bytes) {
    writeJournal(bytes);
    FileSystem files(system);
    File file = *files.openEntry(gameDirectory, "ZORVIK.JNL", false);
    return journal::readJournal(file).entries;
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

TEST_F(JournalRecoveryTest, DamagedJournalCountsUpToItsLastWholeEntry) {
  const JournalBytes journal = threeEntries();
  const Bytes& whole = journal.bytes;
  const std::size_t lastEntry = journal.ends[1];  // where the third entry begins
  struct Case {
    const char* label;
    std::function<Bytes()> damage;
    std::size_t entries;
  };
  const std::vector<Case> cases = {
      {"whole", [&] { return whole; }, 3},
      {"last entry cut in half", [&] { return Bytes(whole.begin(), whole.end() - 1500); }, 2},
      {"garbage behind the last entry", [&] {
         Bytes bytes = whole;
         bytes.insert(bytes.end(), {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
         return bytes;
       }, 3},
      {"header counting two entries", [&] {
         Bytes bytes = whole;
         Bytes header = journal::encodeHeader(static_cast<std::int64_t>(lastEntry));
         std::copy(header.begin(), header.end(), bytes.begin());
         return bytes;
       }, 2},
      {"header torn while its size was rewritten", [&] {
         Bytes bytes = whole;
         bytes[9] ^= 0x40;
         return bytes;
       }, 3},
      {"a byte of the second entry flipped", [&] {
         Bytes bytes = whole;
         bytes[lastEntry - 100] ^= 1;
         return bytes;
       }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(entriesOf(c.damage()).size(), c.entries);
  }
}

TEST_F(JournalRecoveryTest, EntryThatNoRunWritesEndsTheJournal) {
  const std::vector<std::pair<const char*, Entry>> strange = {
      {"a path for a name", touched(Place::game, "../PDATA.HST", true, 5)},
      {"a separator in a name", touched(Place::game, "sub/PDATA.HST", true, 5)},
      {"another file in the current directory", touched(Place::current, "PDATA.HST", false, 0)},
      {"a relative current directory", currentDirectoryIs("games/one/")},
      {"a negative size", touched(Place::game, "PDATA.HST", true, -1)},
  };
  for (const auto& [label, entry] : strange) {
    SCOPED_TRACE(label);
    JournalBytes journal;
    journal.add(touched(Place::game, "ZORVIK.DAT", true, 6000)).add(entry).add(touched(Place::game, "SHIP.HST", false, 0));
    EXPECT_EQ(entriesOf(journal.bytes).size(), 1u);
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
      .add(touched(Place::game, "CLOAKC.HST", false, 0))
      .add(currentDirectoryIs(currentDirectory))
      .add(touched(Place::current, "HULLSPEC.DAT", false, 0));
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
  const std::vector<Case> cases = {
      {"not a journal of this program", patternBytes(100), 0, "75"},
      {"shorter than a header", {'Z', 'R', 'V'}, 0, "75"},
      {"unreadable", threeEntries().bytes, EIO, "57"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove_all(gameDirectory);
    std::filesystem::create_directory(gameDirectory);
    game.writeAll();
    writeJournal(c.journal);
    if (c.injectedReadError != 0) system.failOn(Operation::read, "ZORVIK.JNL", c.injectedReadError);
    auto before = snapshotOf(gameDirectory);

    EXPECT_EQ(runTurn(), std::string(kStartLine) + " Error nr.  " + c.number + " \n");

    EXPECT_EQ(snapshotOf(gameDirectory), before);
  }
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
