// What the fuzzers found, replayed: each test rebuilds the input that broke a
// property and checks that the property holds now.
#include <cerrno>

#include "platform/file_system.h"
#include "journal/journal_entry.h"
#include "journal/journal_reader.h"
#include "support/foundation_helpers.h"
#include "support/game_test.h"

namespace zorvik::testing {
namespace {

using journal::Entry;

Entry touched(std::string name, bool existed, std::int64_t size) {
  Entry entry;
  entry.kind = journal::Kind::touched;
  entry.name = std::move(name);
  entry.existed = existed;
  entry.size = size;
  return entry;
}

Entry writing(std::string name) {
  Entry entry;
  entry.kind = journal::Kind::writing;
  entry.name = std::move(name);
  return entry;
}

// A journal with its checksums right, as a run writes one.
Bytes journalOf(const std::vector<Entry>& entries) {
  std::vector<Bytes> encoded;
  for (const Entry& entry : entries) encoded.push_back(journal::encodeEntry(entry, {}));
  return journal::encodeJournal(encoded);
}

class FuzzFindingTest : public GameTest {};

// fuzz_journal: an entry about ZORVIK.JNL itself (no run writes one, but its
// checksum was right) made the undo remove the journal it was undoing; when
// the undo then failed, nothing was left for the next run to finish it with.
// Such a journal is not believed at all now.
TEST_F(FuzzFindingTest, EntryAboutTheJournalItselfNeverRemovesIt) {
  game.writeAll();
  Entry renamedOnto = touched("CLOAKC.HST", true, 0);
  renamedOnto.kind = journal::Kind::renamed;
  renamedOnto.newName = "ZORVIK.JNL";
  const std::vector<std::pair<const char*, Entry>> aboutItself = {
      {"created by the run", touched("ZORVIK.JNL", false, 0)},
      {"cut by the run", touched("ZORVIK.JNL", true, 3)},
      {"renamed onto", renamedOnto},
  };
  for (const auto& [label, entry] : aboutItself) {
    SCOPED_TRACE(label);
    gamekit::writeBytes(pathOf("CLOAKC.HST"), patternBytes(20));
    Bytes journal = journalOf({touched("CLOAKC.HST", true, 10), entry});
    gamekit::writeBytes(pathOf("ZORVIK.JNL"), journal);
    system.failOn(Operation::truncate, "CLOAKC.HST", EIO);

    std::string shown = runTurn();

    EXPECT_NE(shown.find(" Error nr.  75 "), std::string::npos) << shown;
    EXPECT_EQ(bytesOf("ZORVIK.JNL"), journal) << "the journal is kept";
    EXPECT_EQ(bytesOf("CLOAKC.HST"), patternBytes(20)) << "nothing is undone on its word";
  }
}

// fuzz_journal: in a damaged entry whose first name reached the end of the
// payload, the reader took the second name's length from the two bytes behind
// the payload (the sanitizer build saw the read past the buffer). Past the
// entries the header counts, the entry ends the journal as torn; counted, it
// makes the journal one that cannot be trusted.
TEST_F(FuzzFindingTest, NameThatFillsTheEntryEndsTheJournal) {
  Bytes counted = journalOf({touched("CLOAKC.HST", false, 0)});
  Bytes journal = counted;
  Bytes payload{2, 0, 36, 0};  // touched, in the game directory, a name of 36 bytes
  payload.resize(payload.size() + 37, 'N');
  Bytes damaged = int16Bytes({static_cast<std::int16_t>(payload.size()), 0});
  damaged.insert(damaged.end(), payload.begin(), payload.end());
  damaged.resize(damaged.size() + 4, 0);  // a check that cannot match
  journal.insert(journal.end(), damaged.begin(), damaged.end());
  Bytes countingIt = journal::encodeJournal({journal::encodeEntry(touched("CLOAKC.HST", false, 0), {}), damaged});

  for (const auto& [label, bytes] : {std::pair{"past the count", journal}, std::pair{"counted", countingIt}}) {
    SCOPED_TRACE(label);
    gamekit::writeBytes(pathOf("ZORVIK.JNL"), bytes);
    FileSystem files(system);
    File file = *files.openEntry(gameDirectory, "ZORVIK.JNL", false);
    journal::JournalContents contents = journal::readJournal(file);
    file.close();
    if (bytes == journal) {
      EXPECT_EQ(contents.problem, "");
      ASSERT_EQ(contents.entries.size(), 1u);
      EXPECT_EQ(contents.entries[0].name, "CLOAKC.HST");
      EXPECT_TRUE(contents.tornTail);
    } else {
      EXPECT_NE(contents.problem.find("entry 2 of the 2"), std::string::npos) << contents.problem;
    }
  }
}

// fuzz_turn: a run that put back an interrupted turn and then failed left a
// file as long as its own turn had made it. The undo took the file's size from
// what the recovery had seen, not from the file.
TEST_F(FuzzFindingTest, TurnThatFailsAfterARecoveryIsUndoneToTheFilesAsRecovered) {
  game.writeAll();
  gamekit::writeBytes(pathOf("PDATA.HST"), {});  // the turn fails at the planets
  // The turn before had made the empty ZORVIK.CFG 50 bytes long.
  gamekit::writeBytes(pathOf("ZORVIK.JNL"), journalOf({touched("ZORVIK.CFG", true, 0), writing("ZORVIK.CFG")}));

  std::string shown = runTurn();

  EXPECT_NE(shown.find(" Error nr.  62 "), std::string::npos) << shown;
  EXPECT_EQ(bytesOf("ZORVIK.CFG"), Bytes{}) << "as the recovery left it, before this turn upgraded it";
  EXPECT_FALSE(exists("ZORVIK.JNL"));
}

}  // namespace
}  // namespace zorvik::testing
