#include "gamefiles/log_contents.h"

#include <algorithm>
#include <string_view>

#include "gamefiles/counted.h"
#include "gamefiles/tool_failure.h"

namespace zorvik::tools {

namespace {

const std::string kStarLine = " " + std::string(47, '*') + "\r\r\n";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kActions = " actions | ";
// What the log is read in: small, so that the entries of one piece are few.
constexpr std::int64_t kPiece = 256 * 1024;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// " MM-DD-YYYY   " + sign position + digits + " " + " actions | " + status.
LogEntry parseSecondLine(std::string_view line) {
  LogEntry entry;
  entry.line = std::string(line);
  if (line.size() < 1 + 10 + 3 + 2 + kActions.size() || line[0] != ' ' || line.substr(11, 3) != "   ") return entry;
  std::string_view date = line.substr(1, 10);
  for (std::size_t k = 0; k < date.size(); ++k) {
    bool dash = k == 2 || k == 5;
    if (dash ? date[k] != '-' : !isDigit(date[k])) return entry;
  }
  std::string_view rest = line.substr(14);
  char sign = rest[0];
  std::size_t digits = 1;
  while (digits < rest.size() && isDigit(rest[digits])) ++digits;
  if ((sign != ' ' && sign != '-') || digits == 1 || digits > 6) return entry;
  if (rest.substr(digits, 1 + kActions.size()) != std::string(" ") + std::string(kActions)) return entry;
  std::int32_t value = std::stoi(std::string(rest.substr(1, digits - 1)));
  entry.date = std::string(date);
  entry.actions = sign == '-' ? -value : value;
  entry.status = std::string(rest.substr(digits + 1 + kActions.size()));
  return entry;
}

}  // namespace

void LogScanner::feed(std::string_view bytes) {
  pending_.erase(0, used_);
  used_ = 0;
  pending_.append(bytes);
  scan();
}

void LogScanner::finish() {
  if (finished_) return;
  finished_ = true;
  scan();
}

std::optional<LogEntry> LogScanner::take() {
  if (entries_.empty()) return std::nullopt;
  LogEntry entry = std::move(entries_.front());
  entries_.pop_front();
  return entry;
}

void LogScanner::scan() {
  for (;;) {
    std::string_view rest = std::string_view(pending_).substr(used_);
    std::size_t star = rest.find(kStarLine);
    std::size_t upTo = star;
    if (star == std::string_view::npos) {
      // A line of stars may begin in what is still to come: keep what could
      // be its start, and a CR that a line feed may follow.
      std::size_t keep = finished_ ? 0 : std::min(rest.size(), kStarLine.size() - 1);
      upTo = rest.size() - keep;
      if (started_ && !lineEnded_ && !finished_ && upTo > 0 && rest[upTo - 1] == '\r') --upTo;
    }
    if (started_) {
      takeBody(rest.substr(0, upTo));
    } else {
      stray_ += static_cast<std::int64_t>(upTo);
    }
    if (star == std::string_view::npos) {
      used_ += upTo;
      if (finished_) {
        if (started_) endEntry();
        endLeading();
        pending_.clear();
        used_ = 0;
      }
      return;
    }
    if (started_) {
      endEntry();
    } else {
      started_ = true;
      endLeading();
    }
    used_ += star + kStarLine.size();
  }
}

void LogScanner::endLeading() {
  if (!fromMiddle_ && stray_ > 0) leadingProblem_ = counted(stray_, "byte") + " in front of the first entry";
  stray_ = 0;
}

void LogScanner::takeBody(std::string_view bytes) {
  if (lineEnded_) {
    behind_ += static_cast<std::int64_t>(bytes.size());
    return;
  }
  std::size_t end = bytes.find(kLineEnd);
  std::string_view line = bytes.substr(0, end);
  lineLength_ += static_cast<std::int64_t>(line.size());
  line_.append(line.substr(0, kLongestLine - std::min(kLongestLine, line_.size())));
  if (end == std::string_view::npos) return;
  lineEnded_ = true;
  behind_ += static_cast<std::int64_t>(bytes.size() - end - kLineEnd.size());
}

void LogScanner::endEntry() {
  LogEntry entry = parseSecondLine(line_);
  if (!entry.actions) {
    entry.problem = "not in the form of a log entry";
  } else if (!lineEnded_) {
    entry.problem = "no line end";
  } else if (behind_ > 0) {
    entry.problem = counted(behind_, "more byte") + " behind it";
  }
  if (lineLength_ > static_cast<std::int64_t>(kLongestLine)) {
    std::string cut = "a line of " + std::to_string(lineLength_) + " bytes, shown up to byte " + std::to_string(kLongestLine);
    entry.problem = entry.problem.empty() ? cut : entry.problem + "; " + cut;
  }
  entries_.push_back(std::move(entry));
  line_.clear();
  lineLength_ = 0;
  lineEnded_ = false;
  behind_ = 0;
}

LogContents parseLog(std::span<const std::uint8_t> bytes, bool fromMiddle) {
  LogScanner scanner(fromMiddle);
  scanner.feed(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  scanner.finish();
  LogContents contents;
  while (std::optional<LogEntry> entry = scanner.take()) contents.entries.push_back(std::move(*entry));
  contents.leadingProblem = scanner.leadingProblem();
  return contents;
}

namespace {

// Where the last count entries of the log begin, when it holds more: the
// file is searched from its end backwards for lines of stars.
std::optional<std::int64_t> startOfLast(GameReader& game, const GameReader::Found& log, std::int64_t count) {
  std::int64_t seen = 0;
  std::int64_t start = log.size;
  for (std::int64_t high = log.size; high > 0;) {
    std::int64_t low = std::max<std::int64_t>(0, high - kPiece);
    // The piece runs on into the next one by a line of stars less a byte,
    // so that each line is found in the piece where it begins.
    std::int64_t length = std::min(log.size, high + static_cast<std::int64_t>(kStarLine.size()) - 1) - low;
    Bytes bytes = game.read(log, low, length);
    std::string_view piece(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    auto before = static_cast<std::size_t>(high - low);
    for (std::size_t at = piece.rfind(kStarLine, before - 1); at != std::string_view::npos;
         at = at == 0 ? std::string_view::npos : piece.rfind(kStarLine, at - 1)) {
      if (seen == count) return start;
      ++seen;
      start = low + static_cast<std::int64_t>(at);
    }
    high = low;
  }
  return std::nullopt;
}

}  // namespace

LogReader::LogReader(GameReader& game, std::optional<std::int64_t> last)
    : game_(game), log_(game.require("ZORVIK.LOG", "no turn has completed in this game yet")) {
  if (!last) return;
  if (std::optional<std::int64_t> start = startOfLast(game_, log_, std::max<std::int64_t>(0, *last))) {
    at_ = *start;
    scanner_ = LogScanner(true);
  }
}

std::optional<LogEntry> LogReader::next() {
  while (!done_) {
    if (std::optional<LogEntry> entry = scanner_.take()) return entry;
    if (at_ < log_.size) {
      Bytes bytes = game_.read(log_, at_, std::min(kPiece, log_.size - at_));
      if (!bytes.empty()) {
        at_ += static_cast<std::int64_t>(bytes.size());
        scanner_.feed(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        continue;
      }
    }
    // The end as seen at the look-up, or sooner where the file shrank since.
    done_ = true;
    scanner_.finish();
  }
  return scanner_.take();
}

}  // namespace zorvik::tools
