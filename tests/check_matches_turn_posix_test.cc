// zrvtool check against the real turn on a matrix of damaged games: each
// file a turn may use, damaged in each way a host directory can hold it,
// with the ship rules on and off. check's verdict (would run, or would stop
// and with which failure number) must be what the turn then does, for root
// and for an unprivileged user.
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>

#include "support/busy_game.h"
#include "support/foundation_helpers.h"
#include "support/program_runner_posix.h"
#include "support/reachable_folder_posix.h"
#include "support/tool_test.h"
#include "support/turn_outcome.h"

namespace zorvik::testing {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr std::array<const char*, 13> kFiles{
    "ZORVIK.DAT", "ZORVIK.CFG", "ZORVIK2.DAT", "PDATA.HST",  "MESSPNT.TMP", "MESS.TMP",  "SHIP.HST",
    "HULLSPEC.DAT", "SCD.HST",  "CLOAKC.HST", "SHIPXY.HST", "ZORVIK.LOG",  "ZORVIK.JNL"};

enum class Damage { absent, empty, oneByte, oddSize, tooLong, randomBytes, directory, fifo, dangling, loop, unreadable };
constexpr std::array<Damage, 11> kDamages{Damage::absent,      Damage::empty,     Damage::oneByte, Damage::oddSize,
                                          Damage::tooLong,     Damage::randomBytes, Damage::directory, Damage::fifo,
                                          Damage::dangling,    Damage::loop,      Damage::unreadable};

const char* nameOf(Damage damage) {
  constexpr std::array<const char*, 11> kNames{"absent",      "0 bytes",   "1 byte", "odd size",     "too long", "random bytes",
                                               "a directory", "a FIFO",    "a dangling symlink", "a symlink loop", "unreadable"};
  return kNames[static_cast<std::size_t>(damage)];
}

// Puts damage in the place of directory + name.
void damage(const std::string& directory, const std::string& name, Damage damage, unsigned seed) {
  std::string path = directory + name;
  std::error_code ignored;
  Bytes original = fs::is_regular_file(path, ignored) ? gamekit::readBytes(path) : Bytes();
  Bytes random(original.empty() ? 600 : original.size());
  std::mt19937 draws(seed);
  for (std::uint8_t& byte : random) byte = static_cast<std::uint8_t>(draws());
  if (damage != Damage::unreadable) fs::remove_all(path, ignored);
  switch (damage) {
    case Damage::absent: break;
    case Damage::empty: gamekit::writeBytes(path, {}); break;
    case Damage::oneByte: gamekit::writeBytes(path, {1}); break;
    case Damage::oddSize: {
      Bytes odd = original.size() > 2 ? Bytes(original.begin(), original.begin() + static_cast<std::ptrdiff_t>(original.size() / 2 + 1)) : patternBytes(7);
      gamekit::writeBytes(path, odd);
      break;
    }
    case Damage::tooLong: {
      Bytes longer = original;
      longer.insert(longer.end(), random.begin(), random.end());
      longer.resize(longer.size() + 5000, 0x41);
      gamekit::writeBytes(path, longer);
      break;
    }
    case Damage::randomBytes: gamekit::writeBytes(path, random); break;
    case Damage::directory: fs::create_directory(path); break;
    case Damage::fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); break;
    case Damage::dangling: fs::create_symlink("/no/such/x", path); break;
    case Damage::loop: fs::create_symlink(name, path); break;
    case Damage::unreadable:
      if (!fs::exists(path, ignored)) gamekit::writeBytes(path, random);
      fs::permissions(path, fs::perms::none);
      break;
  }
}

struct User {
  std::string name;
  uid_t uid = 0;
  gid_t gid = 0;
};

// nobody where there is one, else the first other user without root's
// rights, user or group.
std::optional<User> unprivilegedUser() {
  if (const passwd* nobody = ::getpwnam("nobody"); nobody != nullptr && nobody->pw_uid != 0) {
    return User{nobody->pw_name, nobody->pw_uid, nobody->pw_gid};
  }
  std::optional<User> found;
  ::setpwent();
  while (const passwd* entry = ::getpwent()) {
    if (entry->pw_uid != 0 && entry->pw_gid != 0) {
      found = User{entry->pw_name, entry->pw_uid, entry->pw_gid};
      break;
    }
  }
  ::endpwent();
  return found;
}

// A copy of program in folder that everyone may run, so that the user need
// not reach the build tree.
std::string copyProgram(const std::string& program, const std::string& folder) {
  fs::path copy = fs::path(folder) / fs::path(program).filename();
  fs::copy_file(program, copy, fs::copy_options::overwrite_existing);
  fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec);
  return copy.string();
}

// What a program said and how it ended, run as user in directory.
// command run as user in directory; its scratch folder is the user's
// temporary directory.
Finished runAs(const User& user, const std::vector<std::string>& command, const std::string& directory,
               const std::string& scratch) {
  std::vector<std::string> arguments(command.begin() + 1, command.end());
  return runNamedProgram(command.front(), arguments, directory, Streams::apart, [&] {
    // The caller's temporary directory may be closed to the user (check.sh
    // makes its own, 0700): anything temporary goes to the scratch folder.
    if (::setenv("TMPDIR", scratch.c_str(), 1) != 0) ::_exit(126);
    if (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0) ::_exit(125);
  });
}

class CheckMatchesTurnTest : public ToolTest {
 protected:
  void writeBase(bool shipRules) {
    for (const std::string& directory : {gameDirectory, currentDirectory}) {
      fs::remove_all(directory);
      fs::create_directory(directory);
    }
    writeBusyGame(game, currentDirectory);
    if (!shipRules) {
      game.config.birdmenCloakFreighters = 0;
      game.config.randomJumpHull = 0;
      game.writeConfig();
    }
  }

  // Every case in turn: the base game, placed (where it is judged), one
  // damage there, then judge() gives "" when check and the turn agree, else
  // what differs.
  std::vector<std::string> sweep(const std::string& where, const std::function<void()>& place,
                                 const std::function<std::string()>& judge) {
    std::vector<std::string> disagreements;
    unsigned seed = 1;
    for (bool shipRules : {true, false}) {
      for (const char* file : kFiles) {
        for (Damage kind : kDamages) {
          writeBase(shipRules);
          place();
          damage(where, file, kind, seed++);
          std::string found = judge();
          if (!found.empty()) {
            disagreements.push_back(std::string(file) + " " + nameOf(kind) + (shipRules ? ", rules on: " : ", rules off: ") +
                                    found);
          }
        }
      }
    }
    return disagreements;
  }

  static std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
  }

  static std::string compared(const TurnOutcome& said, const TurnOutcome& did, const std::string& err) {
    if (said == did) return "";
    return "check says the turn " + said.text() + ", it " + did.text() + " (" + err + ")";
  }
};

TEST_F(CheckMatchesTurnTest, VerdictAndFailureNumberAreTheTurnsForEveryDamage) {
  int cases = 0;
  std::map<std::string, int> endings;
  std::vector<std::string> disagreements = sweep(gameDirectory, [] {}, [&] {
    ++cases;
    random.draws.assign(std::begin(kBusyDraws), std::end(kBusyDraws));
    ToolRun check = zrvtool({"check", "--json", dir()});
    if (check.out.empty()) return "check gave no verdict: " + check.err;
    Json facts = check.json();
    random.draws.assign(std::begin(kBusyDraws), std::end(kBusyDraws));
    runTurn();
    TurnOutcome did = outcomeOf(lastOutcome());
    TurnOutcome said = outcomeOfCheck(facts);
    ++endings[did.text()];
    // A torn outbox fails check as well, though the turn runs: the host would deliver it.
    bool fails = !said.completed || facts.value("outboxTorn", false);
    if (check.status != (fails ? 1 : 0)) return std::string("status does not follow the verdict");
    bool named = check.err.find(gameDirectory) != std::string::npos || check.err.find(currentDirectory) != std::string::npos;
    if (!said.completed && !named) return "a stop that names no file on stderr: " + check.err;
    return compared(said, did, check.err);
  });
  EXPECT_EQ(joined(disagreements), "");
  EXPECT_EQ(cases, 2 * 13 * 11);
  // The matrix reaches every way a turn ends.
  for (const char* ending : {"completes", "stops at parity", "fails with 75", "fails with 76", "fails with 53"}) {
    EXPECT_GT(endings[ending], 0) << ending;
  }
  std::string seen;
  for (const auto& [ending, count] : endings) seen += " " + ending + " " + std::to_string(count) + ";";
  std::printf("check against the turn: %d cases, %zu disagree; the turn%s\n", cases, disagreements.size(), seen.c_str());
}

// The same as a user with no rights beyond a file's mode, on a game that
// user owns, and on one the user may only read.
TEST_F(CheckMatchesTurnTest, VerdictIsTheTurnsForAnUnprivilegedUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "not root: cannot run the programs as another user";
  std::optional<User> unprivileged = unprivilegedUser();
  if (!unprivileged) GTEST_SKIP() << "no user without root's rights here to run the programs as";
  const User& user = *unprivileged;

  // A place of its own that the user can reach, with the programs in it:
  // the build tree may lie in a folder closed to others.
  ReachableFolder reachable;
  ASSERT_FALSE(reachable.path().empty()) << "no folder that " << user.name << " can reach";
  const std::string& base = reachable.path();
  std::string programs = base + "bin/";
  fs::create_directory(programs);
  fs::permissions(programs, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
  const std::string zrvtoolCopy = copyProgram(ZRVTOOL_BINARY, programs);
  std::string userGame = base + "game/";
  std::string userCurrent = base + "cwd/";
  std::string scratch = base + "scratch/";
  fs::create_directory(scratch);
  fs::permissions(scratch, fs::perms::all);

  auto place = [&](bool owned) {
    for (const std::string& directory : {userGame, userCurrent}) fs::remove_all(directory);
    fs::copy(dir(), userGame.substr(0, userGame.size() - 1), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    fs::copy(currentDirectory.substr(0, currentDirectory.size() - 1), userCurrent.substr(0, userCurrent.size() - 1),
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    for (const std::string& directory : {userGame, userCurrent}) {
      ASSERT_EQ(::lchown(directory.c_str(), owned ? user.uid : 0, owned ? user.gid : 0), 0);
      for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        ASSERT_EQ(::lchown(entry.path().c_str(), owned ? user.uid : 0, owned ? user.gid : 0), 0);
      }
    }
  };
  auto judge = [&]() -> std::string {
    for (const fs::directory_entry& entry : fs::directory_iterator(userGame)) {
      if (::lchown(entry.path().c_str(), user.uid, user.gid) != 0) return "cannot hand over " + entry.path().string();
    }
    Finished check = runAs(user, {zrvtoolCopy, "check", "--json", userGame}, userCurrent, scratch);
    Finished turn = runAs(user, {zrvtoolCopy, "run", "--json", "--again", userGame}, userCurrent, scratch);
    if (check.out.empty()) return "check gave no verdict (" + std::to_string(check.status) + "): " + check.err;
    if (turn.out.empty()) return "the turn gave no outcome: " + turn.err;
    return compared(outcomeOfCheck(Json::parse(check.out)), outcomeOfRun(Json::parse(turn.out)), check.err);
  };

  std::vector<std::string> disagreements = sweep(userGame, [&] { place(true); }, judge);
  EXPECT_EQ(joined(disagreements), "");

  // Files and directory read-only for the user: the turn is refused its
  // first write, and check says so.
  writeBase(true);
  place(false);
  for (const fs::directory_entry& entry : fs::directory_iterator(userGame)) {
    fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
  fs::permissions(userGame, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  Finished said = runAs(user, {zrvtoolCopy, "check", "--json", userGame}, userCurrent, scratch);
  Finished turn = runAs(user, {zrvtoolCopy, "run", "--json", "--again", userGame}, userCurrent, scratch);
  EXPECT_EQ(said.status, 1) << said.out;
  TurnOutcome did = outcomeOfRun(Json::parse(turn.out));
  EXPECT_EQ(compared(outcomeOfCheck(Json::parse(said.out)), did, said.err), "");
  EXPECT_EQ(did.failure, 75) << turn.out;
  EXPECT_NE(said.err.find(userGame), std::string::npos) << said.err;
  std::printf("check against the turn as %s: %zu disagree\n", user.name.c_str(), disagreements.size());
}

// Two names of one file, and a file that leads out of the game: check
// warns, naming the entry the turn uses and where the link leads, and its
// verdict is still the turn's.
TEST_F(CheckMatchesTurnTest, TwoNamesOfOneFileAndLinksOutAreWarned) {
  writeBase(true);
  gamekit::writeBytes(pathOf("mess.tmp"), patternBytes(3));
  std::string outside = root + "outside.log";
  gamekit::writeBytes(outside, patternBytes(40));
  fs::remove(pathOf("ZORVIK.LOG"));
  fs::create_symlink(outside, pathOf("ZORVIK.LOG"));

  random.draws.assign(std::begin(kBusyDraws), std::end(kBusyDraws));
  Json facts = zrvtool({"check", "--json", dir()}).json();
  random.draws.assign(std::begin(kBusyDraws), std::end(kBusyDraws));
  runTurn();
  TurnOutcome did = outcomeOf(lastOutcome());

  std::vector<std::string> warnings;
  for (const Json& finding : facts["findings"]) {
    if (finding["level"] == "warning") warnings.push_back(finding["text"].get<std::string>());
  }
  auto warned = [&](const std::string& start) {
    return std::any_of(warnings.begin(), warnings.end(), [&](const std::string& text) { return text.starts_with(start); });
  };
  EXPECT_TRUE(warned("MESS.TMP is there under more than one name: the turn uses MESS.TMP, while another program may "
                     "use mess.tmp"))
      << joined(warnings);
  EXPECT_TRUE(warned("ZORVIK.LOG is a symbolic link that leads out of the game directory (to " + outside + ")"))
      << joined(warnings);
  EXPECT_EQ(outcomeOfCheck(facts), did) << did.text();
}

// A read-only mount: every open for writing is refused there (EROFS), root
// or not. Made in a mount namespace of its own, which goes with the shell.
TEST_F(CheckMatchesTurnTest, VerdictIsTheTurnsOnAReadOnlyMount) {
  if (::geteuid() != 0) GTEST_SKIP() << "not root: cannot mount";
  writeBase(true);
  std::string scratch = root + "scratch/";
  fs::create_directory(scratch);
  std::string script = "mount --bind '" + dir() + "' '" + dir() + "' && mount -o remount,bind,ro '" + dir() +
                       "' || exit 99; '" + ZRVTOOL_BINARY + "' check --json '" + dir() + "' >'" + scratch +
                       "check' 2>'" + scratch + "check.err'; '" + ZRVTOOL_BINARY + "' run --json --again '" + dir() +
                       "' >'" + scratch + "turn'";
  Finished ran = runAs(User{"root", 0, 0}, {"/usr/bin/unshare", "--mount", "--", "/bin/sh", "-c", script}, currentDirectory, scratch);
  if (ran.status == 99 || ran.status == 127 || !fs::exists(scratch + "turn")) {
    GTEST_SKIP() << "no read-only bind mount here: " << ran.err;
  }
  std::string err = textOfBytes(gamekit::readBytes(scratch + "check.err"));
  TurnOutcome did = outcomeOfRun(Json::parse(textOfBytes(gamekit::readBytes(scratch + "turn"))));
  EXPECT_EQ(did.failure, 75);
  EXPECT_EQ(compared(outcomeOfCheck(Json::parse(textOfBytes(gamekit::readBytes(scratch + "check")))), did, err), "");
  EXPECT_NE(err.find("read-only file system"), std::string::npos) << err;
}

// A game directory that the commit may not change as the turn needs:
// append-only (the journal is created, but never renamed or removed) and
// immutable. The turn itself gets as far as its commit; check, asking the
// file system directly, says where the commit fails. On ext4 under /var/tmp,
// where chattr works.
TEST_F(CheckMatchesTurnTest, VerdictIsTheTurnsInAnAppendOnlyOrImmutableDirectory) {
  if (::geteuid() != 0) GTEST_SKIP() << "not root: cannot set a directory's attributes";
  for (const char* attribute : {"a", "i"}) {
    SCOPED_TRACE(std::string("attribute ") + attribute);
    writeBase(true);
    std::string base = "/var/tmp/zorvik-attributes-XXXXXX";
    ASSERT_NE(::mkdtemp(base.data()), nullptr);
    std::string copy = base + "/game";
    fs::copy(dir(), copy, fs::copy_options::recursive);
    std::string set = "chattr +" + std::string(attribute) + " '" + copy + "'";
    if (std::system(set.c_str()) != 0) {
      fs::remove_all(base);
      GTEST_SKIP() << "chattr +" << attribute << " does not work under /var/tmp here";
    }
    DirectoryBytes untouched = snapshotOfBoth(copy + "/", currentDirectory);
    Finished check = runAs(User{"root", 0, 0}, {ZRVTOOL_BINARY, "check", "--json", copy}, currentDirectory, root);
    Finished dry = runAs(User{"root", 0, 0}, {ZRVTOOL_BINARY, "turn", "--dry-run", copy}, currentDirectory, root);
    DirectoryBytes afterwards = snapshotOfBoth(copy + "/", currentDirectory);
    Finished turn = runAs(User{"root", 0, 0}, {ZRVTOOL_BINARY, "run", "--json", "--again", copy}, currentDirectory, root);
    std::string clear = "chattr -" + std::string(attribute) + " '" + copy + "'";
    EXPECT_EQ(std::system(clear.c_str()), 0);
    fs::remove_all(base);

    EXPECT_EQ(differences(afterwards, untouched), "");
    ASSERT_FALSE(check.out.empty()) << check.err;
    ASSERT_FALSE(turn.out.empty()) << turn.err;
    TurnOutcome did = outcomeOfRun(Json::parse(turn.out));
    EXPECT_EQ(did.failure, 75) << turn.out;
    EXPECT_EQ(compared(outcomeOfCheck(Json::parse(check.out)), did, check.err), "");
    EXPECT_EQ(check.status, 1);
    std::string named = attribute == std::string("a") ? "is append-only" : "is immutable";
    EXPECT_NE(check.err.find(named), std::string::npos) << check.err;
    EXPECT_NE(check.err.find(copy), std::string::npos) << check.err;
    EXPECT_EQ(dry.status, 1) << dry.out;
    EXPECT_NE(dry.out.find("and then stop: the commit would end with failure 75"), std::string::npos) << dry.out;
  }
}

// A full file system: the turn runs to its commit and then finds no room
// for its journal. A small ext4 image mounted in a mount namespace of its
// own, which goes with the shell, filled to its last block.
TEST_F(CheckMatchesTurnTest, VerdictIsTheTurnsOnAFullFileSystem) {
  if (::geteuid() != 0) GTEST_SKIP() << "not root: cannot mount";
  writeBase(true);
  std::string base = "/var/tmp/zorvik-full-XXXXXX";
  ASSERT_NE(::mkdtemp(base.data()), nullptr);
  std::string image = base + "/image";
  std::string mounted = base + "/mounted";
  std::string copy = mounted + "/game";
  fs::create_directory(mounted);
  std::string script = "truncate -s 8M '" + image + "' && mkfs.ext4 -q -F '" + image + "' && mount -o loop '" + image +
                       "' '" + mounted + "' || exit 99; cp -a '" + dir() + "' '" + copy + "' || exit 98; "
                       "cd '" + copy + "' && find . -type f | sort | xargs md5sum > '" + base + "/before'; "
                       "dd if=/dev/zero of='" + mounted + "/filler' bs=4k 2>/dev/null; sync; "
                       "'" + ZRVTOOL_BINARY + "' check --json '" + copy + "' >'" + base + "/check' 2>'" + base +
                       "/check.err'; find . -type f | sort | xargs md5sum > '" + base + "/after'; '" +
                       ZRVTOOL_BINARY + "' run --json --again '" + copy + "' >'" + base + "/turn'";
  Finished ran = runAs(User{"root", 0, 0}, {"/usr/bin/unshare", "--mount", "--", "/bin/sh", "-c", script},
                       currentDirectory, root);
  if (ran.status == 99 || ran.status == 127 || !fs::exists(base + "/turn")) {
    fs::remove_all(base);
    GTEST_SKIP() << "no loop mount of a small ext4 image here: " << ran.err;
  }
  auto text = [&](const std::string& name) { return textOfBytes(gamekit::readBytes(base + "/" + name)); };
  std::string err = text("check.err");
  std::string said = text("check");
  TurnOutcome did = outcomeOfRun(Json::parse(text("turn")));
  std::string before = text("before");
  std::string after = text("after");
  fs::remove_all(base);

  EXPECT_EQ(after, before);
  EXPECT_EQ(did.failure, 61) << text("turn");
  ASSERT_FALSE(said.empty()) << err;
  EXPECT_EQ(compared(outcomeOfCheck(Json::parse(said)), did, err), "");
  EXPECT_NE(err.find("bytes free, and the commit writes about"), std::string::npos) << err;
}

}  // namespace
}  // namespace zorvik::testing
