// A real file system that ignores the case of names, where the machine can
// mount one: NTFS through lowntfs-3g with ignore_case (Debian's ntfs-3g),
// which also shows every name in lower case, so that a game written in
// capitals is shown in lower case. There a turn leaves the bytes it leaves
// in an ordinary folder, and a run killed after any call, or failing at any
// call, ends as one whole turn or none once the next run is done.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/byte_text.h"
#include "support/around_every_call.h"
#include "support/call_sweep.h"
#include "support/interrupted_run.h"
#include "support/temporary_bases.h"

namespace zorvik::testing {
namespace {

namespace fs = std::filesystem;

// The run's process dies after call number after of the seam, as by kill -9:
// what it wrote stays, what it held open is closed.
class KilledAfter : public AroundEveryCall<FaultInjectingSystemCalls> {
 public:
  static constexpr int kStatus = 99;
  explicit KilledAfter(std::size_t after) : after_(after) {}

 protected:
  void enter() override {
    if (++made_ > after_) ::_exit(kStatus);
  }

 private:
  std::size_t after_;
  std::size_t made_ = 0;
};

std::string firstProgram(const std::vector<const char*>& paths) {
  for (const char* path : paths) {
    if (::access(path, X_OK) == 0) return path;
  }
  return {};
}

std::string shellQuoted(const std::string& path) { return "'" + path + "'"; }

// Both folders' files, their names as a file system that ignores case
// takes them.
DirectoryBytes foldedSnapshot(const std::string& gameDirectory, const std::string& currentDirectory) {
  DirectoryBytes folded;
  for (auto& [name, bytes] : snapshotOfBoth(gameDirectory, currentDirectory)) folded[asciiUppered(name)] = bytes;
  return folded;
}

class CaseInsensitiveMountTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "not root: cannot mount";
    std::string mountProgram = firstProgram({"/usr/bin/lowntfs-3g", "/bin/lowntfs-3g"});
    std::string makeProgram = firstProgram({"/usr/sbin/mkntfs", "/sbin/mkntfs"});
    if (mountProgram.empty() || makeProgram.empty() || ::access("/dev/fuse", R_OK | W_OK) != 0) {
      GTEST_SKIP() << "no lowntfs-3g, mkntfs or /dev/fuse here (Debian's ntfs-3g): no file system that ignores case";
    }
    std::string pattern = (temporaryBases().front() / "zorvik-ntfs-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    base_ = pattern + "/";
    std::string image = base_ + "ntfs.img";
    mountPoint_ = base_ + "mounted/";
    fs::create_directory(mountPoint_);
    std::ofstream{image};
    fs::resize_file(image, std::uintmax_t{64} << 20);
    if (std::system((makeProgram + " -F -Q -q " + shellQuoted(image) + " >/dev/null 2>&1").c_str()) != 0 ||
        std::system((mountProgram + " -o ignore_case " + shellQuoted(image) + " " + shellQuoted(mountPoint_) + " >/dev/null 2>&1")
                        .c_str()) != 0) {
      GTEST_SKIP() << "cannot make or mount an NTFS image here";
    }
    mounted_ = true;
    gamekit::writeBytes(mountPoint_ + "Probe", {1});
    if (!fs::exists(mountPoint_ + "PROBE")) GTEST_SKIP() << "the NTFS mount does not ignore case";
    fs::remove(mountPoint_ + "Probe");

    // The same game on an ordinary folder gives the bytes of one turn and two.
    gameDirectory_ = base_ + "game/";
    currentDirectory_ = base_ + "cwd/";
    writeGame();
    states_.before = foldedSnapshot(gameDirectory_, currentDirectory_);
    FaultInjectingSystemCalls first;
    playBusyTurn(first, gameDirectory_, currentDirectory_, clock_);
    states_.oneTurn = foldedSnapshot(gameDirectory_, currentDirectory_);
    FaultInjectingSystemCalls second;
    playBusyTurn(second, gameDirectory_, currentDirectory_, clock_);
    states_.twoTurns = foldedSnapshot(gameDirectory_, currentDirectory_);

    gameDirectory_ = mountPoint_ + "game/";
    currentDirectory_ = mountPoint_ + "cwd/";
    writeGame();
    copyFolder(gameDirectory_, base_ + "pristine-game");
    copyFolder(currentDirectory_, base_ + "pristine-cwd");
  }

  void TearDown() override {
    if (mounted_ && std::system(("umount " + shellQuoted(mountPoint_)).c_str()) != 0) {
      ADD_FAILURE() << "cannot unmount " << mountPoint_;
      return;
    }
    std::error_code ignored;
    if (!base_.empty()) fs::remove_all(base_, ignored);
  }

  void writeGame() {
    for (const std::string& folder : {gameDirectory_, currentDirectory_}) fs::create_directory(folder);
    gamekit::GameBuilder game(gameDirectory_);
    game.config = gamekit::typicalConfig();
    game.lowerCaseHostFiles = GetParam();
    writeBusyGame(game, currentDirectory_);
  }

  void restore() {
    copyFolder(base_ + "pristine-game", gameDirectory_);
    copyFolder(base_ + "pristine-cwd", currentDirectory_);
  }

  DirectoryBytes both() const { return foldedSnapshot(gameDirectory_, currentDirectory_); }

  RunOutcome turnWith(FaultInjectingSystemCalls& calls) {
    return playBusyTurn(calls, gameDirectory_, currentDirectory_, clock_);
  }

  // A run killed after call after, in a child process; whether it died.
  bool killedAfter(std::size_t after) {
    std::fflush(nullptr);
    pid_t child = ::fork();
    if (child == 0) {
      KilledAfter calls(after);
      turnWith(calls);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << status;
    return WIFEXITED(status) && WEXITSTATUS(status) == KilledAfter::kStatus;
  }

  std::string whatIsWrongAfter(const RunOutcome& run) {
    return whatIsWrongAfterInterruptedRun(
        run, both(), states_,
        [&] {
          FaultInjectingSystemCalls clean;
          return turnWith(clean);
        },
        [&] { return both(); });
  }

  std::string base_;
  std::string mountPoint_;
  bool mounted_ = false;
  std::string gameDirectory_;
  std::string currentDirectory_;
  FixedClock clock_;
  TurnStates states_;
};

TEST_P(CaseInsensitiveMountTest, TurnKillAndFailureEndAsOneWholeTurnOrNone) {
  restore();
  FaultInjectingSystemCalls clean;
  RunOutcome whole = turnWith(clean);
  EXPECT_EQ(whole.diagnostics, "");
  EXPECT_EQ(differences(both(), states_.oneTurn), "");
  // Every name is shown in lower case there.
  for (const auto& [name, bytes] : snapshotOfBoth(gameDirectory_, currentDirectory_)) EXPECT_EQ(name, asciiLowered(name));
  const std::size_t calls = clean.calls().size();

  int cases = 0;
  int wrong = 0;
  for (std::size_t k = 1; k < calls; ++k) {
    if (!heavySweepStopsAt(k, 1, calls - 1, 0)) continue;
    std::vector<std::pair<std::string, std::string>> found;
    restore();
    bool died = killedAfter(k);
    found.emplace_back("killed after call " + std::to_string(k),
                       (died ? "" : " the run was not killed;") + whatIsWrongAfter({}));
    restore();
    FaultInjectingSystemCalls failing;
    failing.failCall(k, EIO, false);
    RunOutcome failed = turnWith(failing);
    found.emplace_back("call " + std::to_string(k) + " failing", whatIsWrongAfter(failed));
    for (const auto& [label, what] : found) {
      ++cases;
      if (!what.empty() && ++wrong <= 3) ADD_FAILURE() << label << " of " << calls << ":" << what;
    }
  }
  std::printf("case-insensitive mount (%s): %d cases, %d wrong\n", GetParam() ? "lower case" : "capitals", cases, wrong);
}

INSTANTIATE_TEST_SUITE_P(Names, CaseInsensitiveMountTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& name) { return name.param ? "LowerCase" : "Capitals"; });

}  // namespace
}  // namespace zorvik::testing
