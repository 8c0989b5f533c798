// zrvsetup and zrvtool as programs: what a host's shell sees of them.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>

#include "run/licence.h"
#include "support/foundation_helpers.h"
#include "support/game_test.h"
#include "support/program_runner_posix.h"

namespace zorvik::testing {
namespace {

struct Ended {
  int status = -1;
  std::string out;
  std::string err;
};

class ToolProgramTest : public GameTest {
 protected:
  // Runs program with arguments in directory; its streams go to files, so
  // that neither can fill up while the other is read.
  Ended run(const std::string& program, const std::vector<std::string>& arguments, const std::string& directory) {
    std::string out = root + "stdout";
    std::string err = root + "stderr";
    pid_t child = ::fork();
    if (child == 0) {
      if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr)) ::_exit(126);
      if (::chdir(directory.c_str()) != 0) ::_exit(126);
      std::vector<std::string> copies{program};
      copies.insert(copies.end(), arguments.begin(), arguments.end());
      std::vector<char*> argv;
      for (std::string& argument : copies) argv.push_back(argument.data());
      argv.push_back(nullptr);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    Ended finished{WIFEXITED(status) ? WEXITSTATUS(status) : -1, textOfBytes(gamekit::readBytes(out)),
                      textOfBytes(gamekit::readBytes(err))};
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return finished;
  }
};

TEST_F(ToolProgramTest, ExitStatusesReachTheShell) {
  Ended version = run(ZRVSETUP_BINARY, {"--version"}, root);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("zrvsetup (Zorvik) ") + ZORVIK_VERSION + "\n" + std::string(kLicenceNotice) + "\n");

  Ended usage = run(ZRVTOOL_BINARY, {}, root);
  EXPECT_EQ(usage.status, 2);
  EXPECT_NE(usage.err.find("usage: zrvtool COMMAND [OPTIONS] [DIR]"), std::string::npos) << usage.err;

  Ended missing = run(ZRVTOOL_BINARY, {"messages", root + "nowhere"}, root);
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "zrvtool: no such game directory: " + root + "nowhere\n");
  EXPECT_EQ(missing.out, "");
}

TEST_F(ToolProgramTest, RunTellsTheShellWhetherTheTurnCompleted) {
  game.writeAll();
  std::string shown = gameDirectory.substr(0, gameDirectory.size() - 1);

  Ended first = run(ZRVTOOL_BINARY, {"run", "--quiet", gameDirectory}, root);
  Ended second = run(ZRVTOOL_BINARY, {"run", "--quiet", gameDirectory}, root);
  Ended both = run(ZRVTOOL_BINARY, {"run", "--quiet", "--again", gameDirectory, root + "nowhere"}, root);

  EXPECT_EQ(first.status, 0);
  EXPECT_TRUE(first.out.ends_with(" " + shown + ": turn complete, 0 actions, 0 messages\n")) << first.out;
  EXPECT_EQ(std::count(first.out.begin(), first.out.end(), '\n'), 1);
  EXPECT_EQ(second.status, 1);
  EXPECT_NE(second.out.find(": turn not played: a turn already ran on these host files"), std::string::npos);
  EXPECT_EQ(both.status, 1);
  EXPECT_EQ(std::count(both.out.begin(), both.out.end(), '\n'), 2) << both.out;
  EXPECT_NE(both.out.find(": turn complete"), std::string::npos) << both.out;

  // In one file, as the README's recipe keeps them: the console, the
  // failure's line, then the summary.
  Finished together = runNamedProgram(ZRVTOOL_BINARY, {"run", root + "nowhere"}, root, Streams::together, {});
  EXPECT_EQ(together.status, 1);
  std::string failure = "no such game directory: " + root + "nowhere";
  EXPECT_TRUE(together.out.starts_with("\n Executing Zorvik!  Parity check:  Error nr.  76 \nzorvik: " + failure +
                                       " (error 76)\n"))
      << together.out;
  EXPECT_TRUE(together.out.ends_with(": turn failed: error 76: " + failure + "\n")) << together.out;
  EXPECT_EQ(std::count(together.out.begin(), together.out.end(), '\n'), 4) << together.out;
}

TEST_F(ToolProgramTest, HelpIsHelpAndNeverADirectory) {
  for (const char* program : {ZRVSETUP_BINARY, ZRVTOOL_BINARY}) {
    Ended help = run(program, {"--help"}, currentDirectory);
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage:"), std::string::npos) << help.out;
  }
  Ended sample = run(ZRVTOOL_BINARY, {"sample", "--help"}, currentDirectory);
  EXPECT_EQ(sample.status, 0);
  EXPECT_TRUE(namesIn(currentDirectory).empty());
}

TEST_F(ToolProgramTest, SampleGameIsSetUpAndPlayedByThePrograms) {
  std::string sample = root + "sample";
  EXPECT_EQ(run(ZRVTOOL_BINARY, {"sample", sample}, root).status, 0);
  EXPECT_EQ(run(ZRVSETUP_BINARY, {sample}, root).status, 0);
  EXPECT_EQ(run(ZRVTOOL_BINARY, {"check", sample}, root).status, 0);
  Ended turn = run(ZORVIK_BINARY, {sample}, root);
  EXPECT_EQ(turn.out, "\n Executing Zorvik!  Parity check: ok.\n\n");

  Ended buildings = run(ZRVTOOL_BINARY, {"buildings", "--json", sample}, root);
  EXPECT_EQ(buildings.status, 0);
  auto facts = nlohmann::json::parse(buildings.out);
  // The stadium, mining research center, university, school and family
  // planning center that the sample's orders pay for.
  EXPECT_EQ(facts["planets"].size(), 5u) << buildings.out;
  EXPECT_EQ(facts["warnings"].size(), 0u) << buildings.out;
}

// Every file of directory with its bytes, to tell that nothing changed.
std::map<std::string, std::string> contentsOf(const std::string& directory) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    contents[entry.path().filename().string()] = textOfBytes(gamekit::readBytes(entry.path().string()));
  }
  return contents;
}

TEST_F(ToolProgramTest, OutputThatDoesNotArriveIsAFailure) {
  std::string sample = root + "sample";
  ASSERT_EQ(run(ZRVTOOL_BINARY, {"sample", sample}, root).status, 0);
  ASSERT_EQ(run(ZRVSETUP_BINARY, {sample}, root).status, 0);
  ASSERT_EQ(run(ZORVIK_BINARY, {sample}, root).status, 0);  // a log and messages to show

  struct Case {
    const char* program;
    std::vector<std::string> arguments;
  };
  const std::vector<Case> cases{
      {ZRVTOOL_BINARY, {"config", sample}},     {ZRVTOOL_BINARY, {"config", "--json", sample}},
      {ZRVTOOL_BINARY, {"buildings", sample}},  {ZRVTOOL_BINARY, {"buildings", "--json", sample}},
      {ZRVTOOL_BINARY, {"messages", sample}},   {ZRVTOOL_BINARY, {"messages", "--json", sample}},
      {ZRVTOOL_BINARY, {"log", sample}},        {ZRVTOOL_BINARY, {"log", "--json", "--last", "1", sample}},
      {ZRVTOOL_BINARY, {"check", sample}},      {ZRVTOOL_BINARY, {"turn", "--dry-run", "--json", sample}},
      {ZRVTOOL_BINARY, {"sample", root + "another"}},
      {ZRVTOOL_BINARY, {"--help"}},             {ZRVTOOL_BINARY, {"--version"}},
      {ZRVSETUP_BINARY, {sample}},              {ZRVSETUP_BINARY, {"--set", "stadiumCostMc=3", sample}},
      {ZRVSETUP_BINARY, {"--help"}},
  };
  struct Output {
    std::string name;
    std::function<void()> prepare;
    int error;
  };
  const std::vector<Output> outputs{
      {"a full device",
       [] {
         int full = ::open("/dev/full", O_WRONLY);
         if (full < 0 || ::dup2(full, 1) != 1) ::_exit(126);
       },
       ENOSPC},
      {"a closed stream", [] { ::close(1); }, EBADF},
  };
  for (const Output& output : outputs) {
    for (const Case& one : cases) {
      std::string program = std::filesystem::path(one.program).filename().string();
      std::map<std::string, std::string> before = contentsOf(sample);
      Finished finished = runNamedProgram(one.program, one.arguments, root, Streams::apart, output.prepare);
      SCOPED_TRACE(program + " " + one.arguments.front() + " on " + output.name);
      EXPECT_TRUE(finished.exited);
      EXPECT_EQ(finished.status, 1);
      EXPECT_EQ(finished.err, program + ": write error: " + std::strerror(output.error) + "\n");
      // Refused before anything was done, so nothing was done unseen.
      if (output.error == EBADF) {
        EXPECT_EQ(contentsOf(sample), before);
        EXPECT_FALSE(std::filesystem::exists(root + "another"));
      }
    }
    std::filesystem::remove_all(root + "another");
  }
}

// A program's standard output as it streams by (its length, its line count
// and its last line) and the most memory the program held. The peak is read
// from /proc while the program runs: getrusage would count the test's own
// pages too, which the child held until its exec.
struct Streamed {
  int status = -1;
  std::int64_t bytes = 0;
  std::int64_t lines = 0;
  std::string lastLine;
  std::int64_t peakKilobytes = 0;
};

std::int64_t peakKilobytesOf(pid_t child) {
  std::ifstream status("/proc/" + std::to_string(child) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6));
  }
  return 0;  // ended already
}

Streamed streamProgram(const std::vector<std::string>& arguments) {
  int out[2];
  if (::pipe(out) != 0) return {};
  pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::close(out[1]);
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  Streamed streamed;
  std::string line;
  char buffer[1 << 16];
  for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;) {
    streamed.bytes += got;
    for (ssize_t k = 0; k < got; ++k) {
      if (buffer[k] != '\n') {
        line += buffer[k];
        continue;
      }
      ++streamed.lines;
      streamed.lastLine = std::move(line);
      line.clear();
    }
    streamed.peakKilobytes = std::max(streamed.peakKilobytes, peakKilobytesOf(child));
  }
  ::close(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  streamed.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return streamed;
}

TEST_F(ToolProgramTest, LogOfAnySizeIsShownInLittleMemory) {
#ifdef ZORVIK_SANITIZED_BUILD
  // The sanitizers' allocator holds freed memory back and adds its own, so
  // the peak tells nothing there; what is written still must be right.
  constexpr int kMegabytes = 20;
  constexpr std::int64_t kMostKilobytes = std::numeric_limits<std::int64_t>::max();
#else
  constexpr int kMegabytes = 200;
  constexpr std::int64_t kMostKilobytes = 16 * 1024;  // it takes about 5 MB
#endif
  const std::string stars = " " + std::string(47, '*') + "\r\r\n";
  const std::string entry = stars + " 12-21-2024    6  actions |  all ok! Planet 12 built a stadium\r\n";
  std::string block;
  while (block.size() + entry.size() <= (1 << 20)) block += entry;
  std::int64_t entries = 0;
  std::string log = root + "ZORVIK.LOG";
  {
    std::ofstream file(log, std::ios::binary);
    for (int k = 0; k < kMegabytes; ++k) file << block;
    // A line of 10 MB without a line end, most of it a hole of zero bytes.
    file << stars << " 12-22-2024    1  actions |  ";
    entries = static_cast<std::int64_t>(kMegabytes * (block.size() / entry.size()) + 1);
  }
  std::filesystem::resize_file(log, std::filesystem::file_size(log) + 10 * (1 << 20));

  Streamed text = streamProgram({ZRVTOOL_BINARY, "log", root});
  EXPECT_EQ(text.status, 0);
  EXPECT_EQ(text.lines, 1 + entries);
  const std::string shown = "12-22-2024        1   \\x00";
  EXPECT_EQ(text.lastLine.substr(0, shown.size()), shown);
  EXPECT_NE(text.lastLine.find("(damaged: no line end; a line of " + std::to_string(29 + 10 * (1 << 20)) +
                               " bytes, shown up to byte 65536)"),
            std::string::npos);
  EXPECT_GT(text.peakKilobytes, 0);
  EXPECT_LT(text.peakKilobytes, kMostKilobytes);

  Streamed json = streamProgram({ZRVTOOL_BINARY, "log", "--json", root});
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(json.lines, 5 + 8 * entries);  // a line for each field and brace, and five around them
  EXPECT_EQ(json.lastLine, "}");
  EXPECT_GT(json.peakKilobytes, 0);
  EXPECT_LT(json.peakKilobytes, kMostKilobytes);

  Streamed last = streamProgram({ZRVTOOL_BINARY, "log", "--last", "2", root});
  EXPECT_EQ(last.lines, 3);
  EXPECT_LT(last.peakKilobytes, kMostKilobytes);
}

}  // namespace
}  // namespace zorvik::testing
