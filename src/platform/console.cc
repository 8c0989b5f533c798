#include "platform/console.h"

#include "platform/byte_text.h"

namespace zorvik {

void TerminalSink::write(std::string_view text) {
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

void Console::printNumber(std::int64_t value) { print(consoleNumber(value)); }

void Console::endLine() {
  sink_.write(kLineEnd);
  column_ = 0;
}

std::string consoleNumber(std::int64_t value) { return signedDecimal(value) + " "; }

}  // namespace zorvik
