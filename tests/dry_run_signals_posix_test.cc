// zrvtool turn --dry-run as a program, ended by a signal half-way: it holds
// nothing that a signal could leave behind. The game keeps every byte and
// time, nothing is left in the temporary directory, and the game's lock goes
// with the process, so the next turn plays.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <thread>

#include "support/foundation_helpers.h"
#include "support/game_test.h"

namespace zorvik::testing {
namespace {

namespace fs = std::filesystem;

// Every entry's modification time, to the nanosecond.
std::map<std::string, std::int64_t> timesOf(const std::string& directory) {
  std::map<std::string, std::int64_t> times;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    struct stat status {};
    if (::lstat(entry.path().c_str(), &status) != 0) continue;
    times[entry.path().filename().string()] = std::int64_t{status.st_mtim.tv_sec} * 1'000'000'000 + status.st_mtim.tv_nsec;
  }
  return times;
}

class DryRunSignalTest : public GameTest, public ::testing::WithParamInterface<int> {
 protected:
  // Starts the dry run with TMPDIR set to temporary; its streams are dropped.
  pid_t start(const std::string& temporary) {
    pid_t child = ::fork();
    if (child == 0) {
      if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr)) ::_exit(126);
      ::setenv("TMPDIR", temporary.c_str(), 1);
      std::string program = ZRVTOOL_BINARY;
      std::vector<std::string> arguments{program, "turn", "--dry-run", gameDirectory};
      std::vector<char*> argv;
      for (std::string& argument : arguments) argv.push_back(argument.data());
      argv.push_back(nullptr);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    return child;
  }

  // Whether the process has the game directory open: the lock the turn
  // holds, or a listing of it.
  bool holdsTheGame(pid_t child) const {
    std::error_code error;
    fs::path directory = fs::path(gameDirectory).parent_path();
    for (const fs::directory_entry& fd : fs::directory_iterator("/proc/" + std::to_string(child) + "/fd", error)) {
      if (fs::read_symlink(fd.path(), error) == directory) return true;
    }
    return false;
  }
};

TEST_P(DryRunSignalTest, SignalMidRunLeavesTheGameAsItWasAndItsLockFree) {
  const int signal = GetParam();
  placeStadiumOrder();
  game.writeAll();
  std::string temporary = root + "tmp";
  fs::create_directory(temporary);
  // A stray backup large enough that the dry run is caught while it looks.
  {
    std::FILE* backup = std::fopen(pathOf("ZORVIK.B01").c_str(), "wb");
    ASSERT_NE(backup, nullptr);
    Bytes block = patternBytes(1 << 20);
    for (int n = 0; n < 64; ++n) std::fwrite(block.data(), 1, block.size(), backup);
    std::fclose(backup);
  }
  auto bytes = snapshotOf(gameDirectory);
  auto times = timesOf(gameDirectory);

  pid_t child = start(temporary);
  bool caught = false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!caught && std::chrono::steady_clock::now() < deadline) {
    caught = holdsTheGame(child);
    if (caught) {
      ::kill(child, SIGSTOP);
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(100));
      if (::waitpid(child, nullptr, WNOHANG) == child) break;
    }
  }
  ASSERT_TRUE(caught) << "the dry run was never caught at work on the game";
  ::kill(child, signal);
  ::kill(child, SIGCONT);
  int status = 0;
  ::waitpid(child, &status, 0);

  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
  EXPECT_EQ(snapshotOf(gameDirectory), bytes);
  EXPECT_EQ(timesOf(gameDirectory), times);
  EXPECT_TRUE(fs::is_empty(temporary));
  runTurn();
  EXPECT_TRUE(lastOutcome().completed());
}

INSTANTIATE_TEST_SUITE_P(Signals, DryRunSignalTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& signal) {
                           return signal.param == SIGINT ? "Interrupt" : signal.param == SIGTERM ? "Terminate" : "HangUp";
                         });

}  // namespace
}  // namespace zorvik::testing
