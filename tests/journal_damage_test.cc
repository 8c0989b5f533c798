// A journal that a killed run left, damaged in every way a disk, a person or
// another program can damage it. The next run either puts the game back and
// plays the turn, so that the game is one uninterrupted turn on from where it
// was, or changes nothing at all, keeps the journal, and says why on stderr.
// Never a partial undo followed by a turn, and never a change outside the
// game directory and the current directory the killed run recorded.
//
// By default the sweeps take every truncation point and every byte near the
// start of the journal and a stride through the rest; ZORVIK_FULL_SWEEPS=1
// takes every one, and prints the counts and the time.
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>

#include "journal/checksum.h"
#include "journal/journal_entry.h"
#include "platform/byte_text.h"
#include "platform/testing/crashing_system_calls.h"
#include "support/call_sweep.h"
#include "support/pristine_game.h"

namespace zorvik::testing {
namespace {

constexpr std::string_view kRecovered = "cut off in the middle of a turn; the game is put back";

// The points of a sweep over n places: all near the start, then a stride.
std::vector<std::size_t> pointsOf(std::size_t n) {
  std::vector<std::size_t> points;
  for (std::size_t at = 0; at < n; at += fullSweeps() || at < 512 ? 1u : 61u) points.push_back(at);
  return points;
}

struct Tally {
  int replayed = 0;
  int refused = 0;
  int wrong = 0;  // only the first few are shown
};

class JournalDamageTest : public PristineGameTest {
 protected:
  void SetUp() override {
    writePristine([&] { writeBusyGame(game, currentDirectory); });
    FaultInjectingSystemCalls clean;
    ASSERT_EQ(turnWith(clean).diagnostics, "");
    oneTurn = both();
    // Killed half-way through the turn's changes.
    std::vector<std::size_t> changes;
    for (std::size_t n = 0; n < clean.calls().size(); ++n) {
      const auto& call = clean.calls()[n];
      std::string name = std::filesystem::path(call.path).filename().string();
      if (call.operation == Operation::write && !equalsIgnoringAsciiCase(name.substr(0, 9), "ZORVIK.JN")) {
        changes.push_back(n + 1);
      }
    }
    ASSERT_FALSE(changes.empty());
    restorePristine();
    CrashingSystemCalls killed(changes[changes.size() / 2], CrashingSystemCalls::kStopDead);
    turnWith(killed);
    cutOff = both();
    ASSERT_TRUE(holds(cutOff, "ZORVIK.JNL"));
    ASSERT_NE(differences(cutOff, original), "") << "the killed run had changed the game";
    journal = gamekit::readBytes(journalPath());
    keepState("cut-off");
  }

  std::string journalPath() const { return gameDirectory + "ZORVIK.JNL"; }

  // The next run on the cut-off game with journal in place of its journal.
  // recorded is the current directory the journal names.
  void runOn(const Bytes& damaged, const std::string& label, Tally& tally, std::string recorded = {}) {
    if (recorded.empty()) recorded = currentDirectory;
    restoreState("cut-off");
    gamekit::writeBytes(journalPath(), damaged);
    DirectoryBytes before = both();
    FaultInjectingSystemCalls calls;
    RunOutcome outcome = turnWith(calls);
    std::string wrong = cutHugeFiles();
    DirectoryBytes after = both();
    // Looking at a file elsewhere changes nothing; a new file there shows in
    // the crafted cases' own check of the directories they point to.
    for (const auto& call : calls.calls()) {
      bool changes = call.operation == Operation::write || call.operation == Operation::truncate ||
                     call.operation == Operation::remove || call.operation == Operation::rename ||
                     call.operation == Operation::setTimes || call.operation == Operation::sync;
      if (!changes) continue;
      std::string path = std::filesystem::path(call.path).lexically_normal().string();
      bool inside = path.empty() || path.starts_with(gameDirectory) || path.starts_with(currentDirectory) ||
                    path.starts_with(recorded) || withSeparator(path) == gameDirectory ||
                    withSeparator(path) == currentDirectory;
      if (!inside) wrong += "a change (call " + std::to_string(static_cast<int>(call.operation)) + ") of " + call.path + "; ";
    }
    bool recovered = outcome.diagnostics.find(kRecovered) != std::string::npos;
    if (after == oneTurn && recovered) {
      ++tally.replayed;
    } else if (after == oneTurn) {
      wrong += "a turn without a word of the journal; ";
    } else {
      ++tally.refused;
      std::string changed = differences(after, before);
      if (!changed.empty()) wrong += "changed:" + changed + " ";
      if (!gamekit::fileExists(journalPath())) wrong += "the journal is gone; ";
      if (outcome.diagnostics.find("journal") == std::string::npos) wrong += "stderr does not say why; ";
      if (recovered) wrong += "says the game is put back; ";
    }
    if (wrong.empty()) return;
    if (++tally.wrong <= 3) ADD_FAILURE() << label << ": " << wrong << "\n" << outcome.console << outcome.diagnostics;
  }

  // A file grown beyond what a game holds (a sparse one, from a size the
  // journal was believed about) is named and emptied before it is read.
  std::string cutHugeFiles() {
    std::string found;
    for (const std::string& directory : {gameDirectory, currentDirectory}) {
      for (const auto& item : std::filesystem::directory_iterator(directory)) {
        std::error_code error;
        if (!item.is_regular_file(error) || item.file_size(error) <= (std::uintmax_t{1} << 26)) continue;
        found += item.path().string() + " grew to " + std::to_string(item.file_size(error)) + " bytes; ";
        std::filesystem::resize_file(item.path(), 0);
      }
    }
    return found;
  }

  void report(const char* sweep, const Tally& tally, std::chrono::steady_clock::time_point start) {
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("journal damage (%s, journal of %zu bytes): %d replayed, %d refused, %d wrong, %.1f s%s\n", sweep,
                journal.size(), tally.replayed, tally.refused, tally.wrong, seconds,
                fullSweeps() ? " (full)" : " (sample)");
  }

  DirectoryBytes oneTurn;
  DirectoryBytes cutOff;
  Bytes journal;
};

TEST_F(JournalDamageTest, WholeJournalIsUndoneAndTheTurnPlayed) {
  Tally tally;
  runOn(journal, "the journal as the killed run left it", tally);
  EXPECT_EQ(tally.replayed, 1);
  EXPECT_NE(cutOff, oneTurn);
}

TEST_F(JournalDamageTest, TruncatedAnywhereEndsAsOneTurnOrChangesNothing) {
  auto start = std::chrono::steady_clock::now();
  Tally tally;
  for (std::size_t size : pointsOf(journal.size())) {
    runOn(Bytes(journal.begin(), journal.begin() + static_cast<std::ptrdiff_t>(size)),
          "cut to " + std::to_string(size) + " bytes", tally);
  }
  report("truncations", tally, start);
}

TEST_F(JournalDamageTest, BitFlippedAnywhereEndsAsOneTurnOrChangesNothing) {
  auto start = std::chrono::steady_clock::now();
  Tally tally;
  for (std::size_t at : pointsOf(journal.size())) {
    Bytes damaged = journal;
    damaged[at] ^= static_cast<std::uint8_t>(1u << (at % 8));
    runOn(damaged, "bit " + std::to_string(at % 8) + " of byte " + std::to_string(at) + " flipped", tally);
  }
  report("bit flips", tally, start);
}

// --- crafted entries ---------------------------------------------------------

using journal::Entry;
using journal::Kind;
using journal::Place;

Entry entryOf(Kind kind, Place place, std::string name, bool existed = false, std::int64_t size = 0,
              std::int64_t offset = 0) {
  Entry entry;
  entry.kind = kind;
  entry.place = place;
  entry.name = std::move(name);
  entry.existed = existed;
  entry.size = size;
  entry.offset = offset;
  return entry;
}

void putNumber(Bytes& bytes, std::size_t at, std::uint64_t value, std::size_t width) {
  for (std::size_t k = 0; k < width; ++k) bytes[at + k] = static_cast<std::uint8_t>((value >> (8 * k)) & 0xffu);
}

// The entry with data, saying it holds declaredLength bytes of it; its
// checksum right all the same.
Bytes encodedWithLength(const Entry& entry, const Bytes& data, std::uint64_t declaredLength) {
  Bytes encoded = journal::encodeEntry(entry, data);
  putNumber(encoded, static_cast<std::size_t>(journal::dataOffsetInEntry(entry)) - 8, declaredLength, 8);
  putNumber(encoded, encoded.size() - 4, crc32(std::span(encoded).subspan(4, encoded.size() - 8)), 4);
  return encoded;
}

// The entries of a journal, each whole as it lies behind the header.
std::vector<Bytes> entriesOf(const Bytes& journalBytes) {
  std::vector<Bytes> entries;
  std::size_t at = journal::kHeaderSize;
  while (at + 8 <= journalBytes.size()) {
    std::size_t length = 0;
    for (std::size_t k = 0; k < 4; ++k) length |= std::size_t{journalBytes[at + k]} << (8 * k);
    if (at + 8 + length > journalBytes.size()) break;
    entries.emplace_back(journalBytes.begin() + static_cast<std::ptrdiff_t>(at),
                         journalBytes.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
    at += 8 + length;
  }
  return entries;
}

std::optional<Entry> decoded(const Bytes& encoded) {
  std::size_t used = 0;
  return journal::decodeFields(std::span(encoded).subspan(4, encoded.size() - 8), used);
}

constexpr std::int64_t kEdges[] = {std::int64_t{1} << 31, std::int64_t{1} << 32, std::int64_t{1} << 40,
                                   std::int64_t{1} << 62, INT64_MAX};

// A change made to the killed run's entries, and what to set up beside it.
struct Crafted {
  std::string label;
  std::function<void(std::vector<Bytes>& entries)> craft;
  std::string recorded = {};  // the current directory it names, when not the run's
};

class CraftedJournalTest : public JournalDamageTest {
 protected:
  void SetUp() override {
    JournalDamageTest::SetUp();
    if (HasFatalFailure()) return;
    elsewhere = root + "elsewhere" + kSeparator;
    std::filesystem::create_directory(elsewhere);
    empty = root + "empty" + kSeparator;
    std::filesystem::create_directory(empty);
    for (const char* name : {"HULLSPEC.DAT", "PDATA.HST", "PLAYER3.RST", "ZORVIK.LOG"}) {
      gamekit::writeBytes(elsewhere + name, patternBytes(600, 9));
    }
    gamekit::writeBytes(root + "PDATA.HST", patternBytes(600, 10));
    gamekit::writeBytes(pathOf("PLAYER3.RST"), patternBytes(700, 11));
    keepState("cut-off");
    cutOff = both();
    // No turn touches it.
    oneTurn["game/" + inRunsCase("PLAYER3.RST")] = bytesOf("PLAYER3.RST");
    entries = entriesOf(journal);
    ASSERT_GT(entries.size(), 3u);
    for (std::size_t n = 0; n < entries.size(); ++n) {
      std::optional<Entry> entry = decoded(entries[n]);
      ASSERT_TRUE(entry.has_value()) << "entry " << n;
      if (entry->kind == Kind::currentDirectory) currentEntry = n;
    }
  }

  // Runs the next run on the journal crafted from the killed run's.
  void check(const Crafted& crafted, Tally& tally) {
    std::vector<Bytes> changed = entries;
    crafted.craft(changed);
    auto outside = snapshotOf(elsewhere);
    Bytes outsideFile = gamekit::readBytes(root + "PDATA.HST");
    runOn(journal::encodeJournal(changed), crafted.label, tally, crafted.recorded);
    EXPECT_EQ(snapshotOf(elsewhere), outside) << crafted.label << ": a change outside the game";
    EXPECT_EQ(namesIn(empty), std::vector<std::string>()) << crafted.label << ": a file made outside the game";
    EXPECT_EQ(gamekit::readBytes(root + "PDATA.HST"), outsideFile) << crafted.label << ": a change beside the game";
  }

  std::string elsewhere;  // a HULLSPEC.DAT and other names of a game
  std::string empty;
  std::vector<Bytes> entries;
  std::optional<std::size_t> currentEntry;
};

TEST_F(CraftedJournalTest, CraftedEntriesEndAsOneTurnOrChangeNothing) {
  std::vector<Crafted> cases;
  // The current directory somewhere else, and the fallback HULLSPEC.DAT
  // there said to be new: an undo would delete it. A journal may name
  // another directory than this run's (the host ran the game from another
  // one), but only as the killed run left it.
  auto replaceCurrent = [&](std::string label, std::string path) {
    cases.push_back({std::move(label), [this, path](std::vector<Bytes>& list) {
                       Bytes named = journal::encodeEntry(entryOf(Kind::currentDirectory, Place::game, path), {});
                       if (currentEntry) {
                         list[*currentEntry] = named;
                       } else {
                         list.push_back(named);
                       }
                       list.push_back(journal::encodeEntry(entryOf(Kind::touched, Place::current, "HULLSPEC.DAT"), {}));
                     },
                     path});
  };
  replaceCurrent("the current directory elsewhere", elsewhere);
  replaceCurrent("the current directory an empty one elsewhere", empty);
  replaceCurrent("a relative current directory", "elsewhere" + kSeparator);
  replaceCurrent("a current directory that steps up", currentDirectory + ".." + kSeparator);
  auto append = [&](std::string label, Entry entry, Bytes data = {}) {
    cases.push_back({std::move(label), [entry, data](std::vector<Bytes>& list) {
                       list.push_back(journal::encodeEntry(entry, data));
                     }});
  };
  const std::vector<std::string> strangeNames = {
      "PLAYER3.RST", "ZORVIK.RUN", "..", "../PDATA.HST", "sub/PDATA.HST", std::string("PDATA.HST\0X", 11),
      "..\\PDATA.HST", "PDATA.HST\\", gameDirectory + "PDATA.HST", "."};
  for (const std::string& name : strangeNames) {
    append("a game file named " + name, entryOf(Kind::touched, Place::game, name));
    append("a removal of " + name, entryOf(Kind::removed, Place::game, name));
  }
  append("another file of the current directory", entryOf(Kind::touched, Place::current, "PDATA.HST"));
  append("SHIP.HST said to be new", entryOf(Kind::touched, Place::game, "SHIP.HST"));
  for (std::int64_t edge : kEdges) {
    std::string at = std::to_string(edge);
    append("ZORVIK.LOG found at " + at + " bytes", entryOf(Kind::touched, Place::game, "ZORVIK.LOG", true, edge));
    append("a file new at " + at + " bytes", entryOf(Kind::touched, Place::game, "CLOAKC.HST", false, edge));
    cases.push_back({"ZORVIK.LOG kept from byte " + at, [edge](std::vector<Bytes>& list) {
                       list.push_back(journal::encodeEntry(entryOf(Kind::touched, Place::game, "ZORVIK.LOG", true, 300), {}));
                       list.push_back(journal::encodeEntry(
                           entryOf(Kind::originalBytes, Place::game, "ZORVIK.LOG", false, 0, edge), patternBytes(16)));
                     }});
    cases.push_back({"ZORVIK.LOG data said to be " + at + " bytes", [edge](std::vector<Bytes>& list) {
                       list.push_back(journal::encodeEntry(entryOf(Kind::touched, Place::game, "ZORVIK.LOG", true, 300), {}));
                       list.push_back(encodedWithLength(entryOf(Kind::originalBytes, Place::game, "ZORVIK.LOG"),
                                                        patternBytes(16), static_cast<std::uint64_t>(edge)));
                     }});
  }
  Tally tally;
  for (const Crafted& crafted : cases) check(crafted, tally);
  std::printf("crafted journals: %zu cases, %d replayed, %d refused, %d wrong\n", cases.size(), tally.replayed,
              tally.refused, tally.wrong);
}

#ifndef _WIN32
// A file the journal names that is a symbolic link now: the undo would write
// wherever it points.
TEST_F(CraftedJournalTest, UndoNeverWritesThroughASymbolicLink) {
  std::optional<std::string> kept;
  for (const Bytes& encoded : entries) {
    std::optional<Entry> entry = decoded(encoded);
    if (entry && entry->kind == Kind::originalBytes && entry->place == Place::game) kept = entry->name;
  }
  ASSERT_TRUE(kept.has_value()) << "the killed run kept original bytes of a game file";
  std::string target = elsewhere + "TARGET";
  std::filesystem::copy_file(pathOf(*kept), target);
  std::filesystem::last_write_time(target, std::filesystem::last_write_time(pathOf(*kept)));
  std::filesystem::remove(pathOf(*kept));
  std::filesystem::create_symlink(target, pathOf(*kept));
  keepState("cut-off");
  auto outside = snapshotOf(elsewhere);
  Tally tally;
  runOn(journal, *kept + " a link to a file outside the game", tally);
  EXPECT_EQ(snapshotOf(elsewhere), outside);
  EXPECT_EQ(tally.refused, 1);
}
#endif

}  // namespace
}  // namespace zorvik::testing
