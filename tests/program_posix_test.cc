// The program on POSIX: its arguments as the shell split them, colour on a
// terminal, and what a host's script may leave the process with: closed
// standard streams, a file-size limit.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "support/foundation_helpers.h"
#include "support/game_test.h"
#include "support/program_runner_posix.h"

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

// A host's script that closes standard output (cron, `zorvik GAME >&-`)
// must not get console text written into the first file the turn opens.
TEST_F(ProgramOnPosixTest, ClosedStandardStreamsNeverBecomeGameFiles) {
  Bytes longConfiguration = patternBytes(52);
  gamekit::writeBytes(pathOf("ZORVIK.CFG"), longConfiguration);  // the turn warns on the console
  auto before = snapshotOf(gameDirectory);

  Finished run = runProgram({gameDirectory}, root, Streams::apart, [] {
    ::close(0);
    ::close(1);
  });

  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(bytesOf("ZORVIK.CFG"), longConfiguration);
  auto after = snapshotOf(gameDirectory);
  ASSERT_TRUE(after.contains("ZORVIK.LOG")) << "the turn completed";
  after.erase("ZORVIK.LOG");
  EXPECT_EQ(after, before);
}

// Under a file-size limit a growing file fails with a number, not a death by
// signal, and the turn is undone. (Windows has no such limit; a full disk is
// its nearest, and maps to the same number.)
TEST_F(ProgramOnPosixTest, FileSizeLimitEndsTheTurnWithFailureSixtyOneAndUndoesIt) {
  placeStadiumOrder();
  game.writePlanetFile();
  // One message of 10,000 bytes ending with the 100,000 bytes of MESS.TMP:
  // the construction's message is appended behind them.
  gamekit::writeBytes(pathOf("MESSPNT.TMP"), int16Bytes({1, 2, 24465, 1, 10000}));
  gamekit::writeBytes(pathOf("MESS.TMP"), patternBytes(100000));
  auto before = snapshotOf(gameDirectory);

  Finished run = runProgram({gameDirectory}, root, Streams::apart, [] {
    rlimit limit{100010, 100010};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  });

  EXPECT_FALSE(run.signalled);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, std::string(kStartLine) + "ok.\n Error nr.  61 \n");
  EXPECT_NE(run.err.find("MESS.TMP: File too large"), std::string::npos) << run.err;
  EXPECT_EQ(snapshotOf(gameDirectory), before);
}

}  // namespace
}  // namespace zorvik::testing
