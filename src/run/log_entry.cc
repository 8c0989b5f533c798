#include "run/log_entry.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>
#include <vector>

#include "platform/byte_text.h"

namespace zorvik {

namespace {

constexpr std::uint8_t kEndOfText = 26;

// An end-of-text byte near the end of a log (left by old DOS editors) hides
// everything behind it, so the entry is written over it.
std::int64_t appendPosition(File& log) {
  std::int64_t size = log.size();
  std::int64_t start = size - std::min(size, kLogTailRead);
  std::vector<std::uint8_t> tail(static_cast<std::size_t>(size - start));
  log.read(start, tail);
  auto found = std::find(tail.begin(), tail.end(), kEndOfText);
  return found == tail.end() ? size : start + (found - tail.begin());
}

std::string dateText(const CalendarDate& date) {
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%02d-%02d-%04d", date.month, date.day, date.year);
  return text.data();
}

}  // namespace

void writeLogEntry(RunContext& run) {
  File log = run.game.open("ZORVIK.LOG");
  std::int64_t position = appendPosition(log);

  // Appended piece by piece: g++ 12 warns falsely (-Wrestrict) about a
  // literal joined in front of a temporary string at -O3.
  std::string entry(1, ' ');
  entry.append(47, '*');
  entry += "\r\r\n ";
  entry += dateText(run.clock.today());
  entry += "   ";
  entry += consoleNumber(run.journal.actionCount);
  entry += " actions | ";
  entry += run.journal.statusText;
  entry += "\r\n";

  log.write(position, textBytes(entry));
  log.close();
}

}  // namespace zorvik
