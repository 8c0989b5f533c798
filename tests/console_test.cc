// The console: items on an 80-column line, numbers as items, colour only on a
// terminal.
#include <cstdint>
#include <cstdio>
#include <limits>

#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/testing/captured_console.h"

namespace zorvik::testing {
namespace {

#ifdef _WIN32
constexpr std::string_view kLineEnd = "\r\n";
#else
constexpr std::string_view kLineEnd = "\n";
#endif

class ConsoleTest : public ::testing::Test {
 protected:
  CapturedConsole screen;
  Console console{screen};
};

TEST_F(ConsoleTest, ItemThatNoLongerFitsStartsANewLine) {
  struct Case {
    std::size_t filled;  // columns already written on the line
    std::size_t item;
    bool newLineFirst;
  };
  const std::vector<Case> cases = {
      {0, 80, false}, {0, 81, false}, {0, 200, false},  // an empty line takes any item
      {70, 10, false}, {70, 11, true}, {1, 79, false},  {1, 80, true},
      {79, 1, false},  {80, 1, true},  {80, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("column " + std::to_string(c.filled) + ", item of " + std::to_string(c.item));
    CapturedConsole sink;
    Console line(sink);
    std::string before(c.filled, 'a');
    std::string item(c.item, 'b');
    if (c.filled > 0) line.print(before);

    line.print(item);

    EXPECT_EQ(sink.text(), before + (c.newLineFirst ? "\n" : "") + item);
    EXPECT_EQ(line.column(), c.newLineFirst ? c.item : c.filled + c.item);
  }
}

TEST_F(ConsoleTest, LineEndIsThePlatformsAndResetsTheColumn) {
  console.print(std::string(60, 'x'));
  console.endLine();
  EXPECT_EQ(console.column(), 0u);
  console.print(std::string(60, 'y'));  // fits again on the fresh line
  console.endLine();
  console.endLine();  // an empty line
  const std::string end(kLineEnd);  // a line feed, CR LF on Windows
  EXPECT_EQ(screen.written(), std::string(60, 'x') + end + std::string(60, 'y') + end + end);
}

TEST_F(ConsoleTest, NumbersAreSignDigitsAndOneBlank) {
  EXPECT_EQ(consoleNumber(76), " 76 ");
  EXPECT_EQ(consoleNumber(0), " 0 ");
  EXPECT_EQ(consoleNumber(-5), "-5 ");
  EXPECT_EQ(consoleNumber(-32768), "-32768 ");
  EXPECT_EQ(consoleNumber(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808 ");

  // A number is one item and moves to the next line whole.
  console.print(std::string(77, 'x'));
  console.printNumber(76);
  EXPECT_EQ(screen.text(), std::string(77, 'x') + "\n 76 ");
  EXPECT_EQ(console.column(), 4u);
}

TEST_F(ConsoleTest, ErrorNumberAfterAFullLineStartsOnTheNextOne) {
  console.print(" Executing Zorvik! ");
  console.print(" Parity check: ");
  console.print(std::string(36, '.'));  // column 70: " Error nr. " needs 11 more
  console.print(" Error nr. ");
  console.printNumber(61);
  console.endLine();
  EXPECT_EQ(screen.text(), " Executing Zorvik!  Parity check: " + std::string(36, '.') + "\n Error nr.  61 \n");
}

TEST_F(ConsoleTest, ColourChangesReachTheSinkApartFromTheText) {
  console.print("ok");
  console.setColour(Colour::red);
  console.print(" RED!");
  console.setColour(Colour::lightGrey);
  EXPECT_EQ(screen.text(), "ok RED!");
  EXPECT_EQ(screen.coloured(), "ok<4> RED!<7>");
  EXPECT_EQ(console.column(), 7u);  // colour takes no column
}

// --- the terminal ---------------------------------------------------------------

std::string writtenBy(bool useColour) {
  std::FILE* stream = std::tmpfile();
  if (stream == nullptr) return "<no temporary file>";
  {
    TerminalSink sink(stream, useColour);
    Console console(sink);
    console.print(" Parity check: ");
    console.setColour(Colour::red);
    console.print(" RED!");
    console.setColour(Colour::lightGrey);
    console.endLine();
  }
  std::fflush(stream);
  std::rewind(stream);
  std::string text;
  for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream)) text += static_cast<char>(c);
  std::fclose(stream);
  return text;
}

TEST(TerminalSinkTest, WithoutColourNoEscapeByteIsWritten) {
  EXPECT_EQ(writtenBy(false), " Parity check:  RED!" + std::string(kLineEnd));
}

TEST(TerminalSinkTest, WithColourRedIsAnAnsiEscapeAndTheColourGoesBackAfterwards) {
  std::string text = writtenBy(true);
  const std::string red = "\x1b[31m";
  ASSERT_TRUE(text.starts_with(" Parity check: " + red + " RED!")) << text;
  std::string back = text.substr(15 + red.size() + 5);
  // Back to the normal colour: a reset, the default or grey itself.
  const std::string end(kLineEnd);
  EXPECT_TRUE(back == "\x1b[0m" + end || back == "\x1b[39m" + end || back == "\x1b[37m" + end) << back;
}

}  // namespace
}  // namespace zorvik::testing
