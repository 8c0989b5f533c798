#include "gamefiles/log_contents.h"

#include <algorithm>
#include <string_view>

#include "gamefiles/tool_failure.h"

namespace zorvik::tools {

namespace {

const std::string kStarLine = " " + std::string(47, '*') + "\r\r\n";
constexpr std::string_view kActions = " actions | ";
constexpr std::string_view kLineEnd = "\r\n";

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

LogContents parseLog(std::span<const std::uint8_t> bytes, bool fromMiddle) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  LogContents contents;
  std::size_t at = text.find(kStarLine);
  std::size_t stray = at == std::string_view::npos ? text.size() : at;
  if (!fromMiddle && stray > 0) contents.leadingProblem = std::to_string(stray) + " bytes in front of the first entry";
  while (at != std::string_view::npos) {
    std::size_t start = at + kStarLine.size();
    std::size_t next = text.find(kStarLine, start);
    std::string_view body = text.substr(start, (next == std::string_view::npos ? text.size() : next) - start);
    std::size_t end = body.find(kLineEnd);
    LogEntry entry = parseSecondLine(body.substr(0, end));
    if (!entry.actions) {
      entry.problem = "not in the form of a log entry";
    } else if (end == std::string_view::npos) {
      entry.problem = "no line end";
    } else if (end + kLineEnd.size() != body.size()) {
      entry.problem = std::to_string(body.size() - end - kLineEnd.size()) + " more bytes behind it";
    }
    contents.entries.push_back(std::move(entry));
    at = next;
  }
  return contents;
}

LogContents readLog(GameReader& game, std::optional<std::int64_t> last) {
  GameReader::Found log = game.require("ZORVIK.LOG", "no turn has completed in this game yet");
  if (!last) {
    // Texts of at most 32767 bytes a line: a log this large is not a log.
    constexpr std::int64_t kLargest = std::int64_t{1} << 32;
    return parseLog(game.readAll(log, kLargest));
  }
  // From the end backwards, doubling, until the tail holds as many entries
  // as asked for or is the whole file. An entry cut by the start of the tail
  // has lost its line of stars, so it does not count.
  std::int64_t tail = 64 * 1024;
  for (;;) {
    std::int64_t from = std::max<std::int64_t>(0, log.size - tail);
    LogContents contents = parseLog(game.read(log, from, log.size - from), from > 0);
    auto wanted = static_cast<std::size_t>(*last);
    if (from == 0 || contents.entries.size() >= wanted) {
      if (contents.entries.size() > wanted) {
        contents.entries.erase(contents.entries.begin(), contents.entries.end() - static_cast<std::ptrdiff_t>(wanted));
        contents.leadingProblem.clear();
      }
      return contents;
    }
    tail *= 2;
  }
}

}  // namespace zorvik::tools
