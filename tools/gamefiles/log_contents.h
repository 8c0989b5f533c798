#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gamefiles/game_reader.h"

namespace zorvik::tools {

// One entry of ZORVIK.LOG: a line of stars, then date, action count and the
// status text of the run.
struct LogEntry {
  std::string date;                   // "MM-DD-YYYY"
  std::optional<std::int32_t> actions;  // missing when the line is not in the log's form
  std::string status;                 // as the run wrote it, leading blank included
  std::string line;                   // the whole second line, without its line end (its start, when too long)
  std::string problem;                // why the entry is not as a run writes it; "" when it is
};

struct LogContents {
  std::vector<LogEntry> entries;
  // Bytes in front of the first entry, if any.
  std::string leadingProblem;
};

// Cuts a log into entries as its bytes come, a piece at a time: what it
// holds at once is the piece, the part of an entry not yet ended and the
// entries not yet taken, however long the log or any line of it.
class LogScanner {
 public:
  // A line longer than this is kept only up to here: a run's status text
  // is at most 32767 bytes.
  static constexpr std::size_t kLongestLine = 1 << 16;

  // fromMiddle: the bytes are the tail of a longer log, and everything
  // before the first line of stars is skipped.
  explicit LogScanner(bool fromMiddle = false) : fromMiddle_(fromMiddle) {}

  void feed(std::string_view bytes);
  // The log ends here; its last entry is complete. Nothing may be fed after.
  void finish();

  // The next complete entry, if any.
  std::optional<LogEntry> take();
  // Known once the first line of stars or the end has been met.
  bool leadingKnown() const { return started_ || finished_; }
  const std::string& leadingProblem() const { return leadingProblem_; }

 private:
  void scan();
  void takeBody(std::string_view bytes);
  void endEntry();
  void endLeading();

  bool fromMiddle_;
  bool started_ = false;
  bool finished_ = false;
  std::string pending_;
  std::size_t used_ = 0;  // bytes of pending_ taken already
  std::int64_t stray_ = 0;
  std::string leadingProblem_;
  std::string line_;
  std::int64_t lineLength_ = 0;
  bool lineEnded_ = false;
  std::int64_t behind_ = 0;
  std::deque<LogEntry> entries_;
};

// The entries in bytes, all at once.
LogContents parseLog(std::span<const std::uint8_t> bytes, bool fromMiddle = false);

// The entries of the game's ZORVIK.LOG (a ToolFailure when there is none),
// read a piece at a time; with last, only the last that many, found from the
// end of the file without reading what comes before them.
class LogReader {
 public:
  explicit LogReader(GameReader& game, std::optional<std::int64_t> last = std::nullopt);

  std::optional<LogEntry> next();
  // Bytes in front of the first entry, when the entries shown start there;
  // complete once next() has been called.
  const std::string& leadingProblem() const { return scanner_.leadingProblem(); }

 private:
  GameReader& game_;
  GameReader::Found log_;
  std::int64_t at_ = 0;
  bool done_ = false;
  LogScanner scanner_;
};

}  // namespace zorvik::tools
