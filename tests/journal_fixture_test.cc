// A journal written here byte by byte from its documented layout (see
// journal_entry.h and doc/DEVELOPING.md), not by the program's encoder: the
// reader and the recovery must take it as a turn's, judge the file it covers
// by its bytes alone, and put back the times it recorded.
#include <functional>

#include "journal/checksum.h"
#include "journal/interrupted_turn.h"
#include "platform/run_failure.h"
#include "support/file_times.h"
#include "support/foundation_helpers.h"
#include "support/game_test.h"

namespace zorvik::testing {
namespace {

void put(Bytes& bytes, std::uint64_t value, int width) {
  for (int k = 0; k < width; ++k) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
}

void putName(Bytes& bytes, const std::string& name) {
  put(bytes, name.size(), 2);
  bytes.insert(bytes.end(), name.begin(), name.end());
}

// The times the journal records for the file: multiples of 100 ns, which
// every platform keeps exactly.
constexpr std::int64_t kModified = 1700000000000000000;
constexpr std::int64_t kAccessed = 1600000000123456700;

// kind, place 0 (the game directory), name, no second name, existed, size,
// offset, modification time, access time (not in format 2), data.
Bytes entry(int format, std::uint8_t kind, const std::string& name, bool existed, std::uint64_t size,
            std::uint64_t offset, const Bytes& data) {
  Bytes payload{kind, 0};
  putName(payload, name);
  putName(payload, "");
  payload.push_back(existed ? 1 : 0);
  put(payload, size, 8);
  put(payload, offset, 8);
  put(payload, static_cast<std::uint64_t>(kModified), 8);
  if (format >= 3) put(payload, static_cast<std::uint64_t>(kAccessed), 8);
  put(payload, data.size(), 8);
  payload.insert(payload.end(), data.begin(), data.end());
  Bytes whole;
  put(whole, payload.size(), 4);
  whole.insert(whole.end(), payload.begin(), payload.end());
  put(whole, crc32(payload), 4);
  return whole;
}

Bytes headerSlot(int format, std::uint32_t batch, std::uint32_t entries, std::uint64_t end) {
  Bytes slot{'Z', 'R', 'V', 'J', 'R', 'N', 'L', 26};
  put(slot, static_cast<std::uint64_t>(format), 2);
  put(slot, 0, 2);
  put(slot, batch, 4);
  put(slot, entries, 4);
  put(slot, end, 8);  // where the counted entries end
  put(slot, crc32(slot), 4);
  return slot;
}

// Two 32-byte header slots: batch 0, empty, in the first; batch 1, which
// counts the entries, in the second.
Bytes journalOf(int format, const std::vector<Bytes>& entries) {
  Bytes body;
  for (const Bytes& one : entries) body.insert(body.end(), one.begin(), one.end());
  Bytes bytes = headerSlot(format, 0, 0, 64);
  Bytes counting = headerSlot(format, 1, static_cast<std::uint32_t>(entries.size()), 64 + body.size());
  bytes.insert(bytes.end(), counting.begin(), counting.end());
  bytes.insert(bytes.end(), body.begin(), body.end());
  return bytes;
}

constexpr std::size_t kFrom = 1000;
constexpr std::size_t kLength = 600;  // pieces 1000-1023, 1024-1535, 1536-1599

class JournalFixtureTest : public GameTest {
 protected:
  JournalFixtureTest() : before(patternBytes(4000, 1)), turns(before) {
    for (std::size_t k = kFrom; k < kFrom + kLength; ++k) turns[k] = static_cast<std::uint8_t>(k * 7 + 3);
  }

  // The cut-off turn's journal for SHIPXY.HST: its first state, the bytes
  // the commit overwrites, the checksums of its new bytes by piece, and the
  // size it leaves.
  Bytes journalBytes(int format) const {
    Bytes sums;
    for (std::size_t at = kFrom; at < kFrom + kLength;) {
      std::size_t end = std::min(kFrom + kLength, (at / 512 + 1) * 512);
      put(sums, crc32(std::span(turns).subspan(at, end - at)), 4);
      at = end;
    }
    Bytes old(before.begin() + kFrom, before.begin() + kFrom + kLength);
    return journalOf(format, {entry(format, 2, "SHIPXY.HST", true, 4000, 0, {}),
                              entry(format, 3, "SHIPXY.HST", false, 0, kFrom, old),
                              entry(format, 9, "SHIPXY.HST", false, kLength, kFrom, sums),
                              entry(format, 7, "SHIPXY.HST", false, 4000, 0, {})});
  }

  Bytes before;
  Bytes turns;  // SHIPXY.HST as the turn's commit leaves it
};

TEST_F(JournalFixtureTest, FileIsJudgedByItsBytes) {
  struct Case {
    const char* label;
    std::function<Bytes(Bytes old, const Bytes& commit)> found;
    std::string refusal;  // "" when the turn is put back
  };
  const std::vector<Case> cases = {
      {"as before the commit", [](Bytes old, const Bytes&) { return old; }, ""},
      {"as the commit left it", [](Bytes, const Bytes& commit) { return commit; }, ""},
      {"torn at a sector: the first two pieces new",
       [](Bytes old, const Bytes& commit) {
         std::copy(commit.begin() + kFrom, commit.begin() + 1536, old.begin() + kFrom);
         return old;
       },
       ""},
      {"a byte of another program's in the middle piece",
       [](Bytes old, const Bytes&) {
         old[1200] ^= 0xff;
         return old;
       },
       "SHIPXY.HST (bytes 1024 to 1535 hold neither what the game had there nor what the turn wrote)"},
      {"a write torn inside a piece",
       [](Bytes old, const Bytes& commit) {
         std::copy(commit.begin() + kFrom, commit.begin() + 1300, old.begin() + kFrom);
         return old;
       },
       "SHIPXY.HST (bytes 1024 to 1535 hold neither"},
      {"longer than the turn left it",
       [](Bytes old, const Bytes&) {
         old.push_back(0);
         return old;
       },
       "SHIPXY.HST (it is 4001 bytes long, longer than the game had it (4000 bytes) and the turn left it (4000))"},
      {"another program's bytes outside what the commit writes",
       [](Bytes old, const Bytes&) {
         old[10] ^= 0xff;
         return old;
       },
       ""},
  };
  // Format 2, which a run of today still undoes, keeps no access time: the
  // file's own stays.
  for (int format : {3, 2}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.label) + ", format " + std::to_string(format));
      Bytes found = c.found(before, turns);
      gamekit::writeBytes(pathOf("SHIPXY.HST"), found);
      gamekit::writeBytes(pathOf("ZORVIK.JNL"), journalBytes(format));
      const FileTimes cutOff{1650000000000000000, 1750000000000000000};
      ASSERT_TRUE(setTimesOf(system, pathOf("SHIPXY.HST"), cutOff));
      FileSystem files(system);
      try {
        EXPECT_TRUE(undoInterruptedTurn(files, gameDirectory));
        EXPECT_EQ(c.refusal, "") << "put back";
        // Before the file is read here, which moves its access time.
        EXPECT_EQ(timesOf(system, pathOf("SHIPXY.HST")),
                  (FileTimes{format >= 3 ? kAccessed : cutOff.accessed, kModified}));
        // The turn's bytes go; anyone else's outside them stay.
        Bytes expected = found;
        std::copy(before.begin() + kFrom, before.begin() + kFrom + kLength, expected.begin() + kFrom);
        EXPECT_EQ(bytesOf("SHIPXY.HST"), expected);
        EXPECT_FALSE(exists("ZORVIK.JNL"));
      } catch (const RunFailure& failure) {
        EXPECT_EQ(failure.number(), 75);
        ASSERT_NE(c.refusal, "") << failure.what();
        EXPECT_NE(std::string(failure.what()).find(gameDirectory + c.refusal), std::string::npos) << failure.what();
        EXPECT_EQ(bytesOf("SHIPXY.HST"), found) << "nothing changed";
        EXPECT_TRUE(exists("ZORVIK.JNL"));
        // The judgement read it: only its access time may have moved.
        EXPECT_EQ(timesOf(system, pathOf("SHIPXY.HST")).modified, cutOff.modified) << "nothing changed";
      }
    }
  }
}

}  // namespace
}  // namespace zorvik::testing
