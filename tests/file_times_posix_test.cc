// Both times of every file put back after an undo, on a file system that
// drops a change of one time alone without an error: those built on
// libfuse 2 (bindfs, fusefat) do so with a futimens that omits one.
#include <sys/stat.h>

#include <cerrno>
#include <algorithm>
#include <filesystem>
#include <map>
#include <vector>

#include "journal/interrupted_turn.h"
#include "platform/posix_system_calls.h"
#include "support/busy_game.h"
#include "support/file_times.h"
#include "support/pristine_game.h"

namespace zorvik::testing {
namespace {

namespace fs = std::filesystem;

class Libfuse2Times : public PosixSystemCalls {
 protected:
  int changeTimes(int fd, const timespec (&times)[2]) override {
    if (times[0].tv_nsec == UTIME_OMIT || times[1].tv_nsec == UTIME_OMIT) return 0;
    return PosixSystemCalls::changeTimes(fd, times);
  }
};

class FileTimesTest : public GameTest {
 protected:
  FileTimesTest() { writeBusyGame(game, currentDirectory); }

  std::vector<std::string> everyFile() const {
    std::vector<std::string> paths;
    for (const std::string& directory : {gameDirectory, currentDirectory}) {
      for (const auto& entry : fs::directory_iterator(directory)) paths.push_back(entry.path().string());
    }
    return paths;
  }

  // Every file its own two times, the access time older than the
  // modification time, so that a read moves it where access times are kept.
  std::map<std::string, FileTimes> setDistinctTimes() {
    std::map<std::string, FileTimes> times;
    std::int64_t second = 1000000000;
    std::int64_t k = 0;
    for (const std::string& path : everyFile()) {
      FileTimes set{1500000000 * second + 7 * k * second + 300, 1600000000 * second + 11 * k * second + 500};
      EXPECT_TRUE(setTimesOf(system, path, set)) << path;
      times[path] = set;
      ++k;
    }
    return times;
  }

  // Every file as set, the ones the undo wrote back with both their times.
  void expectTimesPutBack(const std::map<std::string, FileTimes>& set, const std::vector<std::string>& written) {
    std::size_t checked = 0;
    for (const auto& [path, times] : set) {
      FileTimes now = timesOf(system, path);
      EXPECT_EQ(now.modified, times.modified) << path;
      bool rewritten = std::any_of(written.begin(), written.end(),
                                   [&](const std::string& name) { return fs::path(path).filename() == name; });
      if (!rewritten) continue;
      EXPECT_EQ(now, times) << path;
      ++checked;
    }
    EXPECT_GT(checked, 3u) << "the turn rewrote files that the undo put back";
  }
};

TEST_F(FileTimesTest, FailedTurnsUndoPutsBackBothTimes) {
  std::map<std::string, FileTimes> set = setDistinctTimes();
  Libfuse2Times fuse;
  FaultInjectingSystemCalls calls(fuse);
  calls.failOn(Operation::write, "ZORVIK.LOG", ENOSPC);  // the commit's last file
  RunOutcome failed = playBusyTurn(calls, gameDirectory, currentDirectory, clock);
  ASSERT_NE(failed.console.find(" Error nr.  61 "), std::string::npos) << failed.console << failed.diagnostics;
  ASSERT_NE(failed.diagnostics.find("every file is as it was before the run"), std::string::npos) << failed.diagnostics;
  EXPECT_EQ(failed.diagnostics.find("warning"), std::string::npos) << failed.diagnostics;
  expectTimesPutBack(set, calls.touched(Operation::write));
}

TEST_F(FileTimesTest, RecoveryAfterAKillPutsBackBothTimes) {
  // Cut off at the last write of its commit: the journal stays.
  FaultInjectingSystemCalls clean;
  playBusyTurn(clean, gameDirectory, currentDirectory, clock);
  std::size_t lastWrite = 0;
  for (std::size_t k = 0; k < clean.calls().size(); ++k) {
    if (clean.calls()[k].operation == Operation::write) lastWrite = k + 1;
  }
  fs::remove_all(gameDirectory);
  fs::remove_all(currentDirectory);
  fs::create_directory(gameDirectory);
  fs::create_directory(currentDirectory);
  writeBusyGame(game, currentDirectory);
  std::map<std::string, FileTimes> set = setDistinctTimes();
  // As good as killed there: that call and every later one fail, the
  // run's own undo included.
  FaultInjectingSystemCalls killed;
  killed.failCall(lastWrite, EIO, /*persistent=*/true);
  playBusyTurn(killed, gameDirectory, currentDirectory, clock);
  ASSERT_TRUE(fs::exists(pathOf("ZORVIK.JNL")));

  Libfuse2Times fuse;
  FaultInjectingSystemCalls calls(fuse);
  calls.setCurrentDirectory(currentDirectory);
  FileSystem files(calls);
  std::vector<std::string> timesNotPutBack;
  ASSERT_TRUE(undoInterruptedTurn(files, gameDirectory, RecoveryMode::onlyWhenUntouched, &timesNotPutBack));
  EXPECT_TRUE(timesNotPutBack.empty());
  expectTimesPutBack(set, killed.touched(Operation::write));
}

}  // namespace
}  // namespace zorvik::testing
