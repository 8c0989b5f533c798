#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/platform_conventions.h"

namespace zorvik {

// Colours of the 16-colour text palette that the program uses.
enum class Colour { red = 4, lightGrey = 7 };

// Where console text ends up.
class ConsoleSink {
 public:
  virtual ~ConsoleSink() = default;
  virtual void write(std::string_view text) = 0;
  virtual void setColour(Colour colour) = 0;
};

// Standard output. Colour becomes ANSI escapes only on a terminal, so a log
// file or pipe holds plain text.
class TerminalSink : public ConsoleSink {
 public:
  TerminalSink(std::FILE* stream, bool useColour) : stream_(stream), useColour_(useColour) {}
  void write(std::string_view text) override;
  void setColour(Colour colour) override;

 private:
  std::FILE* stream_;
  bool useColour_;
};

// The console as the run writes it: items (texts and numbers) on an 80-column
// line; an item that no longer fits on a line that holds something starts a
// new line.
class Console {
 public:
  static constexpr int kWidth = 80;
  static constexpr std::string_view kLineEnd = kNativeLineEnd;

  explicit Console(ConsoleSink& sink) : sink_(sink) {}

  void print(std::string_view item);
  // " 76 " or "-5 ": sign position, digits, one trailing blank.
  void printNumber(std::int64_t value);
  void endLine();
  void setColour(Colour colour) { sink_.setColour(colour); }

  std::size_t column() const { return column_; }

 private:
  ConsoleSink& sink_;
  std::size_t column_ = 0;
};

// The form of a number as a console item, also used in the log: a sign
// position, the digits, one blank. Made without allocating, so that a run out
// of memory can still show its error number.
class ConsoleNumber {
 public:
  explicit ConsoleNumber(std::int64_t value);
  std::string_view text() const { return {characters_ + start_, sizeof characters_ - start_}; }

 private:
  char characters_[24];
  std::size_t start_;
};

std::string consoleNumber(std::int64_t value);

}  // namespace zorvik
