#include "platform/console.h"

#include "platform/byte_text.h"

namespace zorvik {

void TerminalSink::write(std::string_view text) {
  if (text.empty()) return;  // an empty view may hold no pointer, which fwrite must not get
  std::fwrite(text.data(), 1, text.size(), stream_);
}

void TerminalSink::setColour(Colour colour) {
  if (!useColour_) return;
  // Light grey is the program's normal colour: hand the terminal back its own
  // default rather than forcing grey on it.
  std::fputs(colour == Colour::red ? "\x1b[31m" : "\x1b[0m", stream_);
}

void Console::print(std::string_view item) {
  if (column_ > 0 && column_ + item.size() > static_cast<std::size_t>(kWidth)) endLine();
  sink_.write(item);
  column_ += item.size();
}

void Console::printNumber(std::int64_t value) { print(ConsoleNumber(value).text()); }

void Console::endLine() {
  sink_.write(kLineEnd);
  column_ = 0;
}

ConsoleNumber::ConsoleNumber(std::int64_t value) {
  // Negate through unsigned so that the most negative value cannot overflow.
  std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::size_t at = sizeof characters_;
  characters_[--at] = ' ';
  do {
    characters_[--at] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  characters_[--at] = value < 0 ? '-' : ' ';
  start_ = at;
}

std::string consoleNumber(std::int64_t value) { return std::string(ConsoleNumber(value).text()); }

}  // namespace zorvik
