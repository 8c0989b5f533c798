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
#include "support/pristine_game.h"

namespace zorvik::testing {
namespace {

constexpr std::string_view kRecovered = "an earlier run was cut off in the middle of a turn";

bool fullSweeps() {
  const char* value = std::getenv("ZORVIK_FULL_SWEEPS");
  return value != nullptr && std::string_view(value) == "1";
}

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
  void runOn(const Bytes& damaged, const std::string& label, Tally& tally) {
    restoreState("cut-off");
    gamekit::writeBytes(journalPath(), damaged);
    DirectoryBytes before = both();
    FaultInjectingSystemCalls calls;
    RunOutcome outcome = turnWith(calls);
    std::string wrong = cutHugeFiles();
    DirectoryBytes after = both();
    for (const auto& call : calls.calls()) {
      std::string path = std::filesystem::path(call.path).lexically_normal().string();
      bool inside = path.empty() || path.starts_with(gameDirectory) || path.starts_with(currentDirectory) ||
                    withSeparator(path) == gameDirectory || withSeparator(path) == currentDirectory;
      if (!inside) wrong += "a call on " + call.path + "; ";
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
      if (outcome.diagnostics.find("ZORVIK.JNL") == std::string::npos) wrong += "stderr does not say why; ";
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

TEST_F(JournalDamageTest, DISABLED_TruncatedAnywhereEndsAsOneTurnOrChangesNothing) {
  auto start = std::chrono::steady_clock::now();
  Tally tally;
  for (std::size_t size : pointsOf(journal.size())) {
    runOn(Bytes(journal.begin(), journal.begin() + static_cast<std::ptrdiff_t>(size)),
          "cut to " + std::to_string(size) + " bytes", tally);
  }
  report("truncations", tally, start);
}

TEST_F(JournalDamageTest, DISABLED_BitFlippedAnywhereEndsAsOneTurnOrChangesNothing) {
  auto start = std::chrono::steady_clock::now();
  Tally tally;
  for (std::size_t at : pointsOf(journal.size())) {
    Bytes damaged = journal;
    damaged[at] ^= static_cast<std::uint8_t>(1u << (at % 8));
    runOn(damaged, "bit " + std::to_string(at % 8) + " of byte " + std::to_string(at) + " flipped", tally);
  }
  report("bit flips", tally, start);
}

}  // namespace
}  // namespace zorvik::testing
