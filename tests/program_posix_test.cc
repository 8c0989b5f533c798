// The program on POSIX: its arguments as the shell split them, and colour on
// a terminal.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "support/foundation_helpers.h"
#include "support/game_test.h"
#include "support/program_runner.h"

namespace zorvik::testing {
namespace {

constexpr std::string_view kStartLine = "\n Executing Zorvik!  Parity check: ";

class ProgramOnPosixTest : public GameTest {
 protected:
  void SetUp() override { game.writeAll(); }
};

TEST_F(ProgramOnPosixTest, ArgumentsFormOneTailAndNoneMeansTheCurrentDirectory) {
  std::string spaced = root + "my  big game/";
  gamekit::GameBuilder other(spaced);
  std::filesystem::create_directory(spaced);
  other.config = game.config;
  other.writeAll();

  // Arguments are joined by single blanks: a name with two blanks in a row
  // is reached only when it is passed whole.
  Finished split = runProgram({root + "my", "big", "game"}, root);
  EXPECT_EQ(split.out, std::string(kStartLine) + " Error nr.  76 \n");
  Finished quoted = runProgram({"  " + root + "my  big game  "}, root);
  EXPECT_EQ(quoted.out, std::string(kStartLine) + "ok.\n\n");
  EXPECT_TRUE(gamekit::fileExists(spaced + "ZORVIK.LOG"));

  gamekit::GameBuilder single(root + "my big game/");
  std::filesystem::create_directory(root + "my big game/");
  single.config = game.config;
  single.writeAll();
  Finished joined = runProgram({root + "my", "big", "game"}, root);
  EXPECT_EQ(joined.out, std::string(kStartLine) + "ok.\n\n");
  EXPECT_TRUE(gamekit::fileExists(root + "my big game/ZORVIK.LOG"));

  Finished here = runProgram({}, gameDirectory);
  EXPECT_EQ(here.status, 0);
  EXPECT_EQ(here.out, std::string(kStartLine) + "ok.\n\n");
  EXPECT_TRUE(exists("ZORVIK.LOG"));
}

// What the program shows on a terminal: its standard output is a pseudo
// terminal, which also turns each line feed into CR LF.
// Nothing when the machine has no pseudo terminals.
std::optional<std::string> shownOnTerminal(const std::string& argument) {
  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) return std::nullopt;
  if (::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    ::close(master);
    return std::nullopt;
  }
  std::string slave = ::ptsname(master);
  pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    int terminal = ::open(slave.c_str(), O_RDWR);
    if (terminal < 0) ::_exit(126);
    ::dup2(terminal, 1);
    std::string program = ZORVIK_BINARY;
    std::string copy = argument;
    char* argv[] = {program.data(), copy.data(), nullptr};
    ::execv(program.c_str(), argv);
    ::_exit(127);
  }
  std::string shown;
  char buffer[1024];
  // Reading ends with EIO once the program has closed the terminal.
  for (ssize_t got; (got = ::read(master, buffer, sizeof buffer)) > 0;) shown.append(buffer, static_cast<std::size_t>(got));
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(master);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? shown : "<status " + std::to_string(status) + ">";
}

TEST_F(ProgramOnPosixTest, OnATerminalRedIsShownInRedAndTheColourGoesBack) {
  gamekit::writeBytes(pathOf("ZORVIK.DAT"), patternBytes(100));

  std::optional<std::string> terminal = shownOnTerminal(gameDirectory);
  if (!terminal) GTEST_SKIP() << "no pseudo terminal on this machine";
  const std::string& shown = *terminal;

  const std::string before = "\r\n Executing Zorvik!  Parity check: \x1b[31m RED!";
  ASSERT_TRUE(shown.starts_with(before)) << shown;
  std::string rest = shown.substr(before.size());
  EXPECT_TRUE(rest.starts_with("\x1b[")) << rest;
  EXPECT_TRUE(rest.ends_with("\r\n Your data file is bad. :(\r\n\r\n")) << rest;
}

}  // namespace
}  // namespace zorvik::testing
