// The program on Windows: the command tail is the raw text after the
// program's name, and colour reaches a console.
#include <windows.h>

#include <filesystem>

#include "support/foundation_helpers.h"
#include "support/game_test.h"
#include "support/program_runner_windows.h"

namespace zorvik::testing {
namespace {

constexpr std::string_view kStartLine = "\n Executing Zorvik!  Parity check: ";
const std::string kGoodRun = onConsole(std::string(kStartLine) + "ok.\n\n");

std::string withoutSeparator(const std::string& directory) { return directory.substr(0, directory.size() - 1); }

class ProgramOnWindowsTest : public GameTest {
 protected:
  void SetUp() override { game.writeAll(); }

  // A copy of the game in folder(name).
  std::string gameIn(const std::string& name) {
    std::string directory = folder(name);
    std::filesystem::create_directory(directory);
    gamekit::GameBuilder other(directory);
    other.config = game.config;
    other.writeAll();
    return directory;
  }

  const std::string program = "\"" + programPath() + "\"";
};

TEST_F(ProgramOnWindowsTest, CommandTailIsTheRawTextAfterTheProgramsName) {
  const std::string spaced = gameIn("my  big game");
  struct Case {
    const char* label;
    std::string commandLine;
    std::string workingDirectory;
    std::string gameDirectory;  // where the turn must have run
  };
  std::vector<Case> cases = {
      {"two blanks around a path in lower case", program + "  " + asciiLowered(withoutSeparator(gameDirectory)) + "  ",
       root, gameDirectory},
      {"a path that ends in its backslash", program + " " + gameDirectory, root, gameDirectory},
      {"two blanks inside, unquoted", program + " " + withoutSeparator(spaced), root, spaced},
      {"quoted as a whole", program + "  \"" + asciiLowered(spaced) + "\" ", root, spaced},
      {"no tail", program, gameDirectory, gameDirectory},
  };
  if (programPath().find(' ') == std::string::npos) {
    cases.push_back({"the program's name unquoted", programPath() + " " + gameDirectory, root, gameDirectory});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove(gameDirectory + "ZORVIK.LOG");
    std::filesystem::remove(spaced + "ZORVIK.LOG");

    Finished run = runCommandLine(c.commandLine, c.workingDirectory);

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kGoodRun);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(gamekit::fileExists(c.gameDirectory + "ZORVIK.LOG"));
  }
}

TEST_F(ProgramOnWindowsTest, QuoteThatDoesNotWrapTheWholeTailMakesAMalformedName) {
  auto before = namesIn(root);
  for (const std::string& tail : {" \"" + gameDirectory + "\" x", " " + root + "my\"game", " \"" + gameDirectory}) {
    SCOPED_TRACE(tail);

    Finished run = runCommandLine(program + tail, root);

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, onConsole(std::string(kStartLine) + " Error nr.  64 \n"));
    EXPECT_TRUE(run.err.ends_with(onConsole(" (error 64)\n"))) << run.err;
  }
  EXPECT_EQ(namesIn(root), before);
  EXPECT_FALSE(exists("ZORVIK.LOG"));
}

// A program started without standard streams writes its console text
// nowhere, and never into a game file.
TEST_F(ProgramOnWindowsTest, MissingStandardStreamsNeverBecomeGameFiles) {
  Bytes longConfiguration = patternBytes(52);
  gamekit::writeBytes(pathOf("ZORVIK.CFG"), longConfiguration);  // the turn warns on the console
  auto before = snapshotOf(gameDirectory);

  Finished run = runCommandLineWithoutStreams(program + " " + gameDirectory, root);

  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 0);
  auto after = snapshotOf(gameDirectory);
  ASSERT_TRUE(after.contains("ZORVIK.LOG")) << "the turn completed";
  after.erase("ZORVIK.LOG");
  EXPECT_EQ(after, before);
}

// Needs a console: on Wine only a program on a terminal has one, so the
// build runs this suite on a pseudo terminal of its own.
class WindowsConsoleTest : public GameTest {};

TEST_F(WindowsConsoleTest, OnAConsoleRedIsShownInRedAndTheColourGoesBack) {
  game.writeAll();
  gamekit::writeBytes(pathOf("ZORVIK.DAT"), patternBytes(100));
  if (GetConsoleWindow() == nullptr) AllocConsole();
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE screen = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                            &inherited, CONSOLE_TEXTMODE_BUFFER, nullptr);
  ASSERT_NE(screen, INVALID_HANDLE_VALUE) << "this test needs a console";
  // Colours of the user's own, which the program must give back.
  const WORD own = FOREGROUND_GREEN | BACKGROUND_BLUE;
  SetConsoleTextAttribute(screen, own);

  Finished run = runCommandLineOnConsole("\"" + programPath() + "\" " + gameDirectory, root, screen);

  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  auto row = [&](SHORT y, std::size_t length) {
    std::string text(length, '\0');
    std::vector<WORD> attributes(length);
    DWORD got = 0;
    ReadConsoleOutputCharacterA(screen, text.data(), static_cast<DWORD>(length), COORD{0, y}, &got);
    ReadConsoleOutputAttribute(screen, attributes.data(), static_cast<DWORD>(length), COORD{0, y}, &got);
    return std::make_pair(text, attributes);
  };
  const std::string shown = " Executing Zorvik!  Parity check:  RED!";
  auto [line, colours] = row(1, shown.size());
  EXPECT_EQ(line, shown);
  const std::size_t red = shown.find(" RED!");
  for (std::size_t column = 0; column < shown.size(); ++column) {
    WORD expected = column >= red ? static_cast<WORD>(BACKGROUND_BLUE | FOREGROUND_RED) : own;
    EXPECT_EQ(colours[column], expected) << "column " << column;
  }
  const std::string bad = " Your data file is bad. :(";
  auto [next, nextColours] = row(2, bad.size());
  EXPECT_EQ(next, bad);
  EXPECT_EQ(nextColours, std::vector<WORD>(bad.size(), own));
  CONSOLE_SCREEN_BUFFER_INFO after{};
  GetConsoleScreenBufferInfo(screen, &after);
  EXPECT_EQ(after.wAttributes, own);
  CloseHandle(screen);
}

}  // namespace
}  // namespace zorvik::testing
