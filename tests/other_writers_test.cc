// A turn killed or cut by a power failure after any of its calls, then
// another program at work on the game before the next run: an add-on that
// appends messages to the outbox, the host rewriting PDATA.HST (the same
// length, or shorter), a tool that touches a file without changing a byte.
// The next run either puts the cut-off turn back and plays its own, with the
// other program's change intact, or stops (75) naming the file and changes
// nothing; it never undoes over another program's bytes. After a stop, both
// ways out leave an outbox that reads whole and in order.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>

#include "journal/interrupted_turn.h"
#include "platform/testing/crashing_system_calls.h"
#include "support/call_sweep.h"
#include "support/hostfiles_bytes.h"
#include "support/pristine_game.h"

namespace zorvik::testing {
namespace {

namespace fs = std::filesystem;
using hostfiles::int32At;
using hostfiles::putInt16;
using hostfiles::putInt32;

constexpr std::string_view kRecovered = "cut off in the middle of a turn; the game is put back";

// What a kit-built add-on does: each new text directly behind the last
// entry's text, an entry for each, the count raised.
void appendThreeMessages(const std::string& directory) {
  Bytes index = gamekit::readBytes(directory + "MESSPNT.TMP");
  Bytes texts = gamekit::readBytes(directory + "MESS.TMP");
  if (index.size() < 2) index.resize(2, 0);
  std::int16_t count = gamekit::int16At(index, 0);
  std::int32_t next = 1;
  if (count > 0) {
    auto at = static_cast<std::size_t>(8 * count - 6);
    if (index.size() < at + 8) index.resize(at + 8, 0);
    next = std::max(1, int32At(index, at + 2) + gamekit::int16At(index, at + 6));
  }
  for (int k = 0; k < 3; ++k) {
    std::string text = "(-g0000)from another add-on, message " + std::to_string(k + 1);
    auto start = static_cast<std::size_t>(next - 1);
    if (texts.size() < start + text.size()) texts.resize(start + text.size(), 0);
    for (std::size_t b = 0; b < text.size(); ++b) texts[start + b] = static_cast<std::uint8_t>(text[b] + 13);
    ++count;
    auto at = static_cast<std::size_t>(8 * count - 6);
    if (index.size() < at + 8) index.resize(at + 8, 0);
    putInt16(index, at, 8);
    putInt32(index, at + 2, next);
    putInt16(index, at + 6, static_cast<std::int16_t>(text.size()));
    next += static_cast<std::int32_t>(text.size());
  }
  putInt16(index, 0, count);
  gamekit::writeBytes(directory + "MESSPNT.TMP", index);
  gamekit::writeBytes(directory + "MESS.TMP", texts);
}

// "" when every entry's text follows the one before and lies in MESS.TMP.
std::string outboxProblem(const std::string& directory) {
  Bytes index = gamekit::readBytes(directory + "MESSPNT.TMP");
  Bytes texts = gamekit::readBytes(directory + "MESS.TMP");
  if (index.size() < 2) return {};
  std::int16_t count = gamekit::int16At(index, 0);
  std::int64_t expected = 1;
  for (int n = 1; n <= count; ++n) {
    auto at = static_cast<std::size_t>(8 * n - 6);
    if (index.size() < at + 8) return "entry " + std::to_string(n) + " lies past the index's end";
    std::int64_t start = int32At(index, at + 2);
    std::int64_t length = gamekit::int16At(index, at + 6);
    if (n > 1 && start != expected) return "entry " + std::to_string(n) + " does not follow the one before";
    if (start + length - 1 > static_cast<std::int64_t>(texts.size())) {
      return "the text of entry " + std::to_string(n) + " lies past the end of MESS.TMP";
    }
    expected = start + length;
  }
  return {};
}

struct OtherWriter {
  const char* label;
  const char* file;  // the file it changes, in the game directory
  std::function<void(const std::string& directory)> change;
  bool mayBeRefused;
};

class OtherWritersTest : public PristineGameTest {
 protected:
  // The other program's change made on the game as it stands, then a turn.
  DirectoryBytes changeThenTurn(const OtherWriter& writer, int turnsBefore) {
    restorePristine();
    for (int k = 0; k < turnsBefore; ++k) {
      FaultInjectingSystemCalls clean;
      turnWith(clean);
    }
    writer.change(gameDirectory);
    FaultInjectingSystemCalls clean;
    turnWith(clean);
    return both();
  }
};

TEST_F(OtherWritersTest, NextRunRecoversAroundTheOtherProgramOrStopsNamingIt) {
  writePristine([&] { writeBusyGame(game, currentDirectory); });
  const std::vector<OtherWriter> writers = {
      {"another add-on appends three messages", "MESS.TMP", appendThreeMessages, true},
      {"the host rewrites a planet", "PDATA.HST",
       [](const std::string& directory) {
         Bytes planets = gamekit::readBytes(directory + "PDATA.HST");
         planets[2 + 85 * 11 + 10] ^= 0x5a;  // planet 12, the one the busy turn builds on
         gamekit::writeBytes(directory + "PDATA.HST", planets);
       },
       true},
      {"the host rewrites the planets shorter", "PDATA.HST",
       [](const std::string& directory) {
         Bytes planets = gamekit::readBytes(directory + "PDATA.HST");
         planets.resize(planets.size() - 10);  // the host's bytes behind the records
         gamekit::writeBytes(directory + "PDATA.HST", planets);
       },
       true},
      {"a tool touches a file", "SHIPXY.HST",
       [](const std::string& directory) {
         fs::path path = directory + "SHIPXY.HST";
         fs::last_write_time(path, fs::last_write_time(path) + std::chrono::minutes(3));
       },
       false},
  };
  restorePristine();
  FaultInjectingSystemCalls counting;
  turnWith(counting);
  const DirectoryBytes oneTurn = both();
  const std::size_t calls = counting.calls().size();

  int cases = 0;
  std::size_t sweepsMade = 0;
  int refused = 0;
  int recovered = 0;
  for (const OtherWriter& writer : writers) {
    SCOPED_TRACE(writer.label);
    const DirectoryBytes fromBefore = changeThenTurn(writer, 0);
    const DirectoryBytes fromAfter = changeThenTurn(writer, 1);
    const std::size_t offset = sweepsMade++;
    for (std::size_t k = 1; k < calls; ++k) {
      if (!sweepStopsAt(k, 1, calls - 1, offset)) continue;
      for (const auto& survival : {CrashingSystemCalls::kStopDead, CrashingSystemCalls::kLoseUnsynced}) {
        SCOPED_TRACE("cut after call " + std::to_string(k) + (survival.data == Survival{}.data ? ", power cut" : ", killed"));
        ++cases;
        restorePristine();
        CrashingSystemCalls cut(k, survival);
        turnWith(cut);
        DirectoryBytes cutOff = without(both(), "ZORVIK.JN~");
        bool journalLeft = holds(cutOff, "ZORVIK.JNL");
        bool turnStood = !journalLeft && differences(cutOff, oneTurn).empty();
        writer.change(gameDirectory);
        const DirectoryBytes changed = both();

        FaultInjectingSystemCalls clean;
        RunOutcome next = turnWith(clean);
        if (next.console.find(" Error nr.  75 ") == std::string::npos) {
          ++recovered;
          ASSERT_EQ(next.diagnostics.find(kRecovered) != std::string::npos, journalLeft) << next.diagnostics;
          // A journal cut off while it was made goes with the next turn.
          ASSERT_EQ(differences(without(both(), "ZORVIK.JN~"), turnStood ? fromAfter : fromBefore), "")
              << next.diagnostics;
          continue;
        }
        ++refused;
        ASSERT_TRUE(writer.mayBeRefused) << next.diagnostics;
        ASSERT_TRUE(journalLeft);
        ASSERT_EQ(differences(both(), changed), "") << "a stop changes nothing";
        ASSERT_NE(next.diagnostics.find(gameDirectory + writer.file), std::string::npos) << next.diagnostics;
        // The host's two ways out.
        keepState("refused");
        fs::remove(pathOf("ZORVIK.JNL"));  // set aside: the game as it is now
        ASSERT_EQ(outboxProblem(gameDirectory), "") << "kept as it is";
        restoreState("refused");
        FileSystem files(clean);
        ASSERT_TRUE(undoInterruptedTurn(files, gameDirectory, RecoveryMode::evenWhenChangedSince));
        ASSERT_EQ(outboxProblem(gameDirectory), "") << "put back";
      }
    }
  }
  std::printf("other writers: %d cases, %d recovered or played on, %d refused\n", cases, recovered, refused);
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace zorvik::testing
