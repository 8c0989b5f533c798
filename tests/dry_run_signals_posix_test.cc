// zrvtool turn --dry-run as a program, caught half-way through its copy: the
// temporary folder is the user's alone and each copy keeps its file's mode,
// and a signal that ends it leaves no folder behind.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "support/foundation_helpers.h"
#include "support/game_test.h"

namespace zorvik::testing {
namespace {

namespace fs = std::filesystem;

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

  // The copy of the backup in the folder once it has begun and not ended.
  static std::optional<fs::path> copyInProgress(const std::string& temporary, std::uintmax_t full) {
    std::error_code error;
    for (const fs::directory_entry& folder : fs::directory_iterator(temporary, error)) {
      fs::path log = folder.path() / "game" / "ZORVIK.B01";
      std::uintmax_t size = fs::file_size(log, error);
      if (!error && size > 0 && size < full) return log;
    }
    return std::nullopt;
  }
};

TEST_P(DryRunSignalTest, SignalMidCopyLeavesNoFolderAndTheCopyWasPrivate) {
  const int signal = GetParam();
  game.writeAll();
  std::string temporary = root + "tmp";
  fs::create_directory(temporary);
  // A stray backup large enough to be caught while it is copied, private.
  std::uintmax_t size = 64u << 20;
  {
    std::FILE* log = std::fopen(pathOf("ZORVIK.B01").c_str(), "wb");
    ASSERT_NE(log, nullptr);
    Bytes block = patternBytes(1 << 20);
    for (std::uintmax_t at = 0; at < size; at += block.size()) std::fwrite(block.data(), 1, block.size(), log);
    std::fclose(log);
  }
  fs::permissions(pathOf("ZORVIK.B01"), fs::perms::owner_read | fs::perms::owner_write);

  pid_t child = start(temporary);
  std::optional<fs::path> caught;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!caught && std::chrono::steady_clock::now() < deadline) {
    caught = copyInProgress(temporary, size);
    if (caught) {
      ::kill(child, SIGSTOP);
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      if (::waitpid(child, nullptr, WNOHANG) == child) break;
    }
  }
  ASSERT_TRUE(caught) << "the copy was never caught half-way";
  fs::perms folder = fs::status(caught->parent_path().parent_path()).permissions();
  fs::perms copy = fs::status(*caught).permissions();
  ::kill(child, signal);
  ::kill(child, SIGCONT);
  int status = 0;
  ::waitpid(child, &status, 0);

  EXPECT_EQ(folder, fs::perms::owner_all);
  EXPECT_EQ(copy, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
  EXPECT_TRUE(fs::is_empty(temporary));
}

INSTANTIATE_TEST_SUITE_P(Signals, DryRunSignalTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& signal) {
                           return signal.param == SIGINT ? "Interrupt" : signal.param == SIGTERM ? "Terminate" : "HangUp";
                         });

}  // namespace
}  // namespace zorvik::testing
