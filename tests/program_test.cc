// The program itself, started as a host starts it: its arguments, its
// standard output through a pipe, standard error, and its exit status.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include "support/foundation_helpers.h"
#include "support/game_test.h"

namespace zorvik::testing {
namespace {

constexpr std::string_view kStartLine = "\n Executing Zorvik!  Parity check: ";

struct Finished {
  bool exited = false;
  bool signalled = false;
  int status = -1;
  std::string out;
  std::string err;
};

std::string drain(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
  ::close(fd);
  return text;
}

// How the program's stdout and stderr are collected: in two pipes, both in
// one (as in a scheduler's mail), or in pipes that nobody reads any more (as
// when the collecting process has died).
enum class Streams { apart, together, unread };

// prepare runs in the child just before the program starts, as a host's
// script could leave the process: streams closed, limits set.
Finished runProgram(const std::vector<std::string>& arguments, const std::string& workingDirectory,
                    Streams streams = Streams::apart, const std::function<void()>& prepare = {}) {
  int out[2];
  int err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) return {};
  if (streams == Streams::unread) {
    ::close(out[0]);
    ::close(err[0]);
  }
  pid_t child = ::fork();
  if (child == 0) {
    std::signal(SIGPIPE, SIG_DFL);  // as a host's shell would leave it
    ::dup2(out[1], 1);
    ::dup2(streams == Streams::together ? out[1] : err[1], 2);
    if (streams != Streams::unread) {
      ::close(out[0]);
      ::close(err[0]);
    }
    if (::chdir(workingDirectory.c_str()) != 0) ::_exit(126);
    if (prepare) prepare();
    std::vector<char*> argv;
    std::string program = ZORVIK_BINARY;
    argv.push_back(program.data());
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  Finished finished;
  if (streams != Streams::unread) {
    finished.out = drain(out[0]);  // the outputs are a few lines: one pipe cannot fill while the other is read
    finished.err = drain(err[0]);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  finished.signalled = WIFSIGNALED(status);
  finished.exited = WIFEXITED(status);
  finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return finished;
}

class ProgramTest : public GameTest {
 protected:
  void SetUp() override { game.writeAll(); }
};

TEST_F(ProgramTest, TurnOnAGameEndsWithStatusZeroInEveryCase) {
  struct Case {
    const char* label;
    std::optional<std::size_t> dataSize;  // nullopt: no ZORVIK.DAT
    std::string out;
  };
  const std::vector<Case> cases = {
      {"good", 6000, std::string(kStartLine) + "ok.\n\n"},
      {"missing data file", std::nullopt, std::string(kStartLine) + " RED!\n You must run ZRVSETUP.exe first !\n"},
      {"two bytes", 2, std::string(kStartLine) + " RED!\n"},
      {"damaged", 100, std::string(kStartLine) + " RED!\n Your data file is bad. :(\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove(pathOf("ZORVIK.LOG"));
    if (!c.dataSize) {
      std::filesystem::remove(pathOf("ZORVIK.DAT"));
    } else if (*c.dataSize == 6000) {
      game.writeBuildingFile();
    } else {
      gamekit::writeBytes(pathOf("ZORVIK.DAT"), patternBytes(*c.dataSize));
    }

    Finished run = runProgram({gameDirectory}, root);

    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, c.out);  // a pipe gets no colour escapes
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(exists("ZORVIK.LOG"), c.dataSize == 6000u);
  }
}

TEST_F(ProgramTest, FailedRunNamesTheFileOnStandardError) {
  std::string missing = root + "no such game";

  Finished run = runProgram({missing}, root);

  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, std::string(kStartLine) + " Error nr.  76 \n");
  EXPECT_EQ(run.err.rfind("zorvik: ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find(missing + "/"), std::string::npos) << run.err;
  EXPECT_TRUE(run.err.ends_with(" (error 76)\n")) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(ProgramTest, ExplanationFollowsTheErrorNumberWhenBothStreamsShareOneFile) {
  Finished run = runProgram({root + "nowhere"}, root, Streams::together);

  const std::string shown = std::string(kStartLine) + " Error nr.  76 \n";
  EXPECT_TRUE(run.out.starts_with(shown)) << run.out;
  EXPECT_TRUE(run.out.ends_with(" (error 76)\n")) << run.out;
  EXPECT_EQ(run.out.find("zorvik: "), shown.size()) << run.out;
}

TEST_F(ProgramTest, ArgumentsFormOneTailAndNoneMeansTheCurrentDirectory) {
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

TEST_F(ProgramTest, OnATerminalRedIsShownInRedAndTheColourGoesBack) {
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

TEST_F(ProgramTest, OutputNobodyReadsStillEndsWithStatusZero) {
  Finished good = runProgram({gameDirectory}, root, Streams::unread);
  EXPECT_TRUE(good.exited);
  EXPECT_EQ(good.status, 0);
  EXPECT_TRUE(exists("ZORVIK.LOG"));

  Finished failed = runProgram({root + "nowhere"}, root, Streams::unread);  // writes to standard error too
  EXPECT_TRUE(failed.exited);
  EXPECT_EQ(failed.status, 0);
}

// A host's script that closes standard output (cron, `zorvik GAME >&-`)
// must not get console text written into the first file the turn opens.
TEST_F(ProgramTest, ClosedStandardStreamsNeverBecomeGameFiles) {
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
// signal, and the turn is undone.
TEST_F(ProgramTest, FileSizeLimitEndsTheTurnWithFailureSixtyOneAndUndoesIt) {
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
