// A game kept as shared hosting keeps one: owned by one user and the group
// games (directory 2775, files 664), played by another member of the group,
// who may write every file but may set the time of none that is not the
// member's own. Whatever fails, is killed or loses power on the way, the game
// ends as one whole turn or none, and the member's next turn plays.
//
// Every run of the game happens in a child process with the member's ids
// (numeric: no user need exist), through the real system calls; the test
// itself, as root, prepares the game and judges what is left.
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/byte_text.h"
#include "platform/testing/crashing_system_calls.h"
#include "support/around_every_call.h"
#include "support/busy_game.h"
#include "support/call_sweep.h"
#include "support/interrupted_run.h"
#include "support/pristine_game.h"
#include "support/reachable_folder_posix.h"

namespace zorvik::testing {
namespace {

namespace fs = std::filesystem;
using Survival = CrashingSystemCalls::Survival;

// Ids that no account of the machine is likely to have.
constexpr uid_t kOwner = 47001;
constexpr uid_t kMember = 47002;

constexpr std::string_view kTimeRefused = "zorvik: warning: cannot set the time of ";

gid_t sharedGroup() {
  const group* games = ::getgrnam("games");
  return games != nullptr ? games->gr_gid : 47000;
}

// What a run in the child showed, and how far it got.
struct Report {
  std::string console;
  std::string diagnostics;
  std::size_t calls = 0;
  bool crashed = false;
};

std::string encoded(const Report& report) {
  std::string text;
  for (const std::string& field : {report.console, report.diagnostics, std::to_string(report.calls),
                                   std::string(report.crashed ? "1" : "0")}) {
    text += std::to_string(field.size()) + "\n" + field;
  }
  return text;
}

std::optional<Report> decoded(const std::string& text) {
  std::vector<std::string> fields;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) return std::nullopt;
    std::size_t length = std::stoul(text.substr(at, end - at));
    if (end + 1 + length > text.size()) return std::nullopt;
    fields.push_back(text.substr(end + 1, length));
    at = end + 1 + length;
  }
  if (fields.size() != 4) return std::nullopt;
  return Report{fields[0], fields[1], std::stoul(fields[2]), fields[3] == "1"};
}

// The power cut of CrashingSystemCalls in a run of the member's: the disk
// keeping what it keeps is the disk's doing, not the member's, so the call
// that brings the cut takes root's rights back for its length (the child
// keeps root as its saved id for that alone). Files the disk brings back
// then belong to root; the test gives them their owners afterwards.
class MembersPowerCut : public AroundEveryCall<CrashingSystemCalls> {
 public:
  MembersPowerCut(std::size_t crashAfter, Survival survival)
      : AroundEveryCall<CrashingSystemCalls>(crashAfter, survival), crashAfter_(crashAfter) {}

 protected:
  void enter() override {
    cuts_ = !crashed() && callsMade() == crashAfter_ && ::getuid() != 0;
    if (cuts_ && ::seteuid(0) != 0) ::_exit(123);
  }
  void leave() override {
    if (cuts_ && ::seteuid(::getuid()) != 0) ::_exit(123);
    cuts_ = false;
  }

 private:
  std::size_t crashAfter_;
  bool cuts_ = false;
};

// How a child gives up root: for good, or keeping it as its saved id for
// the power cut's disk (MembersPowerCut).
enum class Drop { forGood, keepingRootForTheDisk };

// What came before the run to be cut.
struct Lead {
  std::size_t failingCall = 0;  // the cut run fails this call first (ENOSPC) and undoes the turn
  std::size_t earlierKill = 0;  // a run of the member's killed after this call, whose journal the cut run recovers
};

class GroupMemberTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "not root: cannot give the game to another user and run as a third";
    ASSERT_FALSE(reachable_.path().empty()) << "no folder that another user can reach";
    base_ = reachable_.path();
    gameDirectory_ = base_ + "game/";
    currentDirectory_ = base_ + "cwd/";
    for (const std::string& folder : {gameDirectory_, currentDirectory_}) fs::create_directory(folder);
    gamekit::GameBuilder game(gameDirectory_);
    game.config = gamekit::typicalConfig();
    writeBusyGame(game, currentDirectory_);
    copyFolder(gameDirectory_, base_ + "pristine-game");
    copyFolder(currentDirectory_, base_ + "pristine-cwd");
    restore();
    states_.before = both();

    // The turns as root plays them: what the member's must leave.
    FaultInjectingSystemCalls first;
    playBusyTurn(first, gameDirectory_, currentDirectory_, clock_);
    states_.oneTurn = both();
    callsOfTurn_ = first.calls().size();
    for (std::size_t n = 0; n < first.calls().size(); ++n) {
      const FaultInjectingSystemCalls::Call& call = first.calls()[n];
      bool change = call.operation == Operation::write || call.operation == Operation::truncate ||
                    call.operation == Operation::rename || call.operation == Operation::remove;
      std::string name = fs::path(call.path).filename().string();
      if (change && !equalsIgnoringAsciiCase(name.substr(0, 9), "ZORVIK.JN")) changes_.push_back(n + 1);
    }
    FaultInjectingSystemCalls second;
    playBusyTurn(second, gameDirectory_, currentDirectory_, clock_);
    states_.twoTurns = both();
    ASSERT_NE(states_.oneTurn, states_.before);
    ASSERT_FALSE(changes_.empty());
  }

  DirectoryBytes both() const { return snapshotOfBoth(gameDirectory_, currentDirectory_); }

  // The game as the owner left it.
  void restore() {
    copyFolder(base_ + "pristine-game", gameDirectory_);
    copyFolder(base_ + "pristine-cwd", currentDirectory_);
    for (const std::string& folder : {gameDirectory_, currentDirectory_}) {
      giveTo(folder, kOwner, S_ISGID | 0775);
      for (const fs::directory_entry& entry : fs::directory_iterator(folder)) giveTo(entry.path(), kOwner, 0664);
    }
  }

  static void giveTo(const fs::path& path, uid_t user, mode_t mode) {
    ASSERT_EQ(::chown(path.c_str(), user, sharedGroup()), 0) << path;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
  }

  // work, run in a child as user, a member of the group games.
  Report asUser(uid_t user, Drop drop, const std::function<Report()>& work) {
    int ends[2];
    if (::pipe(ends) != 0) {
      ADD_FAILURE() << "no pipe";
      return {};
    }
    std::fflush(nullptr);
    pid_t child = ::fork();
    if (child == 0) {
      ::close(ends[0]);
      const gid_t groups[] = {sharedGroup()};
      const gid_t own = static_cast<gid_t>(user);
      uid_t saved = drop == Drop::forGood ? user : 0;
      if (::setgroups(1, groups) != 0 || ::setresgid(own, own, own) != 0 || ::setresuid(user, user, saved) != 0) {
        ::_exit(125);
      }
      ::umask(002);  // what a host of a shared game sets, so that the group may write what a turn creates
      std::string text;
      try {
        text = encoded(work());
      } catch (...) {
        ::_exit(124);
      }
      for (std::size_t at = 0; at < text.size();) {
        ssize_t written = ::write(ends[1], text.data() + at, text.size() - at);
        if (written <= 0) ::_exit(122);
        at += static_cast<std::size_t>(written);
      }
      ::_exit(0);
    }
    ::close(ends[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    std::optional<Report> report = decoded(text);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !report) {
      ADD_FAILURE() << "the run as " << user << " ended with status " << status;
      return {};
    }
    return *report;
  }

  Report turnAs(uid_t user, const std::function<void(FaultInjectingSystemCalls&)>& fault = {}) {
    return asUser(user, Drop::forGood, [&] {
      FaultInjectingSystemCalls calls;
      if (fault) fault(calls);
      RunOutcome outcome = playBusyTurn(calls, gameDirectory_, currentDirectory_, clock_);
      return Report{outcome.console, outcome.diagnostics, calls.calls().size(), false};
    });
  }

  Report cutAs(uid_t user, std::size_t after, Survival survival, std::size_t failingCall = 0) {
    Report report = asUser(user, Drop::keepingRootForTheDisk, [&] {
      MembersPowerCut cut(after, survival);
      if (failingCall != 0) cut.failCall(failingCall, ENOSPC, false);
      RunOutcome outcome = playBusyTurn(cut, gameDirectory_, currentDirectory_, clock_);
      return Report{outcome.console, outcome.diagnostics, cut.callsMade(), cut.crashed()};
    });
    // What the disk brought back: a file of the game's own is the owner's
    // again, one the run made is the member's.
    for (const std::string& folder : {gameDirectory_, currentDirectory_}) {
      std::string side = folder == gameDirectory_ ? "game/" : "cwd/";
      for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        struct stat status {};
        if (::lstat(entry.path().c_str(), &status) != 0 || status.st_uid != 0) continue;
        bool games = states_.before.contains(side + inRunsCase(entry.path().filename().string()));
        giveTo(entry.path(), games ? kOwner : kMember, 0664);
      }
    }
    return report;
  }

  // The files a member of the group could not write, or that another
  // member's turn could not replace; "" when there are none.
  std::string closedToTheGroup() const {
    std::string closed;
    for (const std::string& folder : {gameDirectory_, currentDirectory_}) {
      for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        struct stat status {};
        ::lstat(entry.path().c_str(), &status);
        if (status.st_gid != sharedGroup() || (status.st_mode & 0060) != 0060) {
          closed += " " + entry.path().filename().string();
        }
      }
    }
    return closed;
  }

  // After a run that failed or was cut: one whole turn or none once the
  // member's next turn is done, every file still open to the group.
  std::string whatIsWrongAfter(const Report& run) {
    std::string wrong = whatIsWrongAfterInterruptedRun(
        {run.console, run.diagnostics, {}}, both(), states_,
        [&] {
          Report next = turnAs(kMember);
          return RunOutcome{next.console, next.diagnostics, {}};
        },
        [&] { return both(); });
    std::string closed = closedToTheGroup();
    return closed.empty() ? wrong : wrong + " closed to the group:" + closed;
  }

  // Counts a case; shows the first few that end wrong.
  void judge(const std::string& label, const std::string& wrong) {
    ++cases_;
    if (!wrong.empty() && ++wrongCases_ <= 3) ADD_FAILURE() << label << ":" << wrong;
  }

  ReachableFolder reachable_;
  std::string base_;
  std::string gameDirectory_;
  std::string currentDirectory_;
  FixedClock clock_;
  TurnStates states_;
  std::size_t callsOfTurn_ = 0;
  // The calls of the turn that change a file other than the journal.
  std::vector<std::size_t> changes_;
  int cases_ = 0;
  int wrongCases_ = 0;
  int timesRefused_ = 0;
};

TEST_F(GroupMemberTest, MembersAndTheOwnersTurnsFollowOneAnother) {
  restore();
  Report member = turnAs(kMember);
  EXPECT_EQ(member.console.find(" Error nr. "), std::string::npos) << member.console;
  EXPECT_EQ(member.diagnostics, "");
  EXPECT_EQ(member.calls, callsOfTurn_) << "the member's turn is root's";
  EXPECT_EQ(differences(both(), states_.oneTurn), "");
  EXPECT_EQ(closedToTheGroup(), "");
  // The files the turn made are the member's; the game's own stay the owner's.
  for (const auto& [name, bytes] : states_.oneTurn) {
    std::string path = (name.starts_with("game/") ? gameDirectory_ : currentDirectory_) + name.substr(name.find('/') + 1);
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0) << path;
    EXPECT_EQ(status.st_uid, states_.before.contains(name) ? kOwner : kMember) << name;
  }

  Report owner = turnAs(kOwner);
  EXPECT_EQ(owner.console.find(" Error nr. "), std::string::npos) << owner.console;
  EXPECT_EQ(differences(both(), states_.twoTurns), "");
  EXPECT_EQ(closedToTheGroup(), "");
}

// The member's turn with each of its calls failing (EIO), once and from then
// on: an undo whose times the member may not set puts the bytes back all the
// same, warns, and leaves no journal; one that cannot finish leaves its
// journal to the member's next run.
TEST_F(GroupMemberTest, EveryFailingCallOfTheMembersTurnLeavesOneWholeTurnOrNone) {
  int journalsLeft = 0;
  for (std::size_t k = 1; k <= callsOfTurn_; ++k) {
    if (!heavySweepStopsAt(k, 1, callsOfTurn_, 0)) continue;
    for (bool persistent : {false, true}) {
      restore();
      Report failed = turnAs(kMember, [&](FaultInjectingSystemCalls& calls) { calls.failCall(k, EIO, persistent); });
      if (failed.diagnostics.find(kTimeRefused) != std::string::npos) ++timesRefused_;
      if (failed.diagnostics.find("ZORVIK.JNL stays") != std::string::npos) ++journalsLeft;
      judge("call " + std::to_string(k) + (persistent ? " failing from then on" : " failing once"),
            whatIsWrongAfter(failed));
    }
  }
  // The sweep meets what it is for: undos refused their times, and journals
  // that the member's next run recovered.
  EXPECT_GT(timesRefused_, 0);
  EXPECT_GT(journalsLeft, 0);
  std::printf("group member, failing calls: %d cases, %d wrong, %d refused a time\n", cases_, wrongCases_,
              timesRefused_);
}

// What comes before the member's run that is killed or cut.
enum class Before { nothing, failureAtFirstChange, failureAtLastChange, killedRun };

class GroupMemberCutTest : public GroupMemberTest, public ::testing::WithParamInterface<Before> {};

// The member's run killed, or the power cut, after each call: of a plain
// turn, inside the undo of a turn that failed at its first change or at its
// last, or inside the recovery of a run killed half-way through its changes.
// The next run, the member's again, ends as one whole turn.
TEST_P(GroupMemberCutTest, KillsAndPowerCutsOfTheMembersRunsEndAsOneWholeTurn) {
  using Data = CrashingSystemCalls::Data;
  using Entries = CrashingSystemCalls::Entries;
  const std::vector<Survival> cuts = {
      {Data::none, Entries::none},     {Data::all, Entries::none},   {Data::none, Entries::all},
      {Data::prefix, Entries::prefix}, {Data::subset, Entries::all}, {Data::tornLast, Entries::all},
      {Data::mixed, Entries::prefix},
  };
  Lead lead;
  switch (GetParam()) {
    case Before::nothing: break;
    case Before::failureAtFirstChange: lead.failingCall = changes_.front(); break;
    case Before::failureAtLastChange: lead.failingCall = changes_.back(); break;
    case Before::killedRun: lead.earlierKill = changes_[changes_.size() / 2]; break;
  }
  auto prepare = [&] {
    restore();
    if (lead.earlierKill != 0) cutAs(kMember, lead.earlierKill, CrashingSystemCalls::kStopDead);
  };
  prepare();
  Report uncut = cutAs(kMember, SIZE_MAX, CrashingSystemCalls::kStopDead, lead.failingCall);
  // An undo, in the run or of the killed one, that the member's rights
  // refuse its times: what the cuts below fall into.
  EXPECT_EQ(uncut.diagnostics.find(kTimeRefused) != std::string::npos, GetParam() != Before::nothing)
      << uncut.diagnostics;
  const std::size_t calls = uncut.calls;
  // A failing run is also left to finish its undo.
  const std::size_t last = lead.failingCall != 0 ? calls : calls - 1;
  const auto offset = static_cast<std::size_t>(GetParam());
  std::size_t stops = 0;
  for (std::size_t k = 1; k <= last; ++k) {
    if (!heavySweepStopsAt(k, 1, last, offset)) continue;
    // Killed and cut by turns; ZORVIK_FULL_SWEEPS=1 tries every survival at every call.
    std::size_t stop = stops++ + offset;
    std::vector<Survival> tried = {stop % 2 == 0 ? CrashingSystemCalls::kStopDead : cuts[stop / 2 % cuts.size()]};
    if (fullSweeps()) {
      tried = cuts;
      tried.push_back(CrashingSystemCalls::kStopDead);
    }
    for (Survival survival : tried) {
      survival.seed = k;
      prepare();
      Report cut = cutAs(kMember, k, survival, lead.failingCall);
      std::string wrong = cut.crashed == (k < calls) ? "" : " the cut did not come;";
      bool killed = survival.data == Data::all && survival.entries == Entries::all;
      judge(std::string(killed ? "killed" : "power cut") + " after call " + std::to_string(k) + " of " +
                std::to_string(calls),
            wrong + whatIsWrongAfter(cut));
    }
  }
  std::printf("group member, kills and power cuts: %d cases, %d wrong\n", cases_, wrongCases_);
}

std::string nameOf(const ::testing::TestParamInfo<Before>& before) {
  const char* const names[] = {"PlainTurn", "UndoOfFailureAtFirstChange", "UndoOfFailureAtLastChange",
                               "RecoveryOfKilledRun"};
  return names[static_cast<int>(before.param)];
}

INSTANTIATE_TEST_SUITE_P(Runs, GroupMemberCutTest,
                         ::testing::Values(Before::nothing, Before::failureAtFirstChange, Before::failureAtLastChange,
                                           Before::killedRun),
                         nameOf);

}  // namespace
}  // namespace zorvik::testing
