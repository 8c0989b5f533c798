// Files of more than one owner, and a turn run as root on a game that
// belongs to another user: what check warns of, and what the owner's next
// turn says when it is refused.
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "support/foundation_helpers.h"
#include "support/program_runner_posix.h"
#include "support/tool_test.h"

namespace zorvik::testing {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

class OwnersTest : public ToolTest {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "not root: cannot hand files to another user";
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) GTEST_SKIP() << "no user named nobody here";
    uid_ = nobody->pw_uid;
    gid_ = nobody->pw_gid;
    // A place outside every private folder, which the user can reach, with
    // copies of the programs in it.
    char pattern[] = "/tmp/zorvik-owners-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    base_ = std::string(pattern) + "/";
    fs::permissions(base_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    fs::create_directory(base_ + "bin");
    for (const char* program : {ZORVIK_BINARY, ZRVTOOL_BINARY}) {
      fs::copy_file(program, base_ + "bin/" + fs::path(program).filename().string());
    }
    for (const char* folder : {"game", "cwd", "scratch"}) fs::create_directory(base_ + folder);
    fs::permissions(base_ + "scratch", fs::perms::all);
    game_ = base_ + "game/";
  }

  void TearDown() override {
    if (!base_.empty()) fs::remove_all(base_);
  }

  // A set-up game whose every file belongs to the user; player 2 asks for
  // the configuration, so every turn sends messages.
  void writeUsersGame() {
    gamekit::GameBuilder users(game_);
    users.config = gamekit::typicalConfig();
    users.planet(30).owner = 2;
    users.planet(30).friendlyCode.set("con");
    users.writeAll();
    handOver(game_);
    for (const fs::directory_entry& entry : fs::directory_iterator(game_)) handOver(entry.path().string());
  }

  void handOver(const std::string& path) { ASSERT_EQ(::lchown(path.c_str(), uid_, gid_), 0) << path; }

  Finished run(bool asUser, const std::string& program, const std::vector<std::string>& arguments) {
    return runNamedProgram(base_ + "bin/" + program, arguments, base_ + "cwd", Streams::apart, [&] {
      ::umask(022);
      if (::setenv("TMPDIR", (base_ + "scratch").c_str(), 1) != 0) ::_exit(126);
      if (asUser && (::setgroups(0, nullptr) != 0 || ::setgid(gid_) != 0 || ::setuid(uid_) != 0)) ::_exit(125);
    });
  }

  std::vector<std::string> ownerFindings(bool asUser) {
    Finished check = run(asUser, "zrvtool", {"check", "--json", game_});
    std::vector<std::string> found;
    if (check.out.empty()) return {"no verdict: " + check.err};
    Json facts = Json::parse(check.out);
    for (const Json& finding : facts["findings"]) {
      std::string text = finding["text"];
      if (text.find("belong") != std::string::npos) found.push_back(finding["level"].get<std::string>() + ": " + text);
    }
    return found;
  }

  uid_t uid_ = 0;
  gid_t gid_ = 0;
  std::string base_;
  std::string game_;
};

TEST_F(OwnersTest, CheckWarnsOfFilesOfAnotherOwnerAndOfARunAsRoot) {
  const std::string user = ::getpwuid(uid_)->pw_name;
  struct Case {
    const char* label;
    std::function<void()> change;
    bool asUser;
    std::vector<std::string> findings;
  };
  const std::vector<Case> cases = {
      {"one owner, checked by the owner", [] {}, true, {}},
      {"one owner, checked as root", [] {}, false,
       {"warning: this check runs as root, but the game belongs to " + user +
        ": files that a turn run as root creates would belong to root, and " + user +
        "'s later turns would end with failure 75; run zorvik and the tools as " + user}},
      {"a file of root's, checked by the owner", [&] { ASSERT_EQ(::lchown((game_ + "SHIP.HST").c_str(), 0, 0), 0); },
       true,
       {"warning: files of the game belong to another user than the game directory's owner " + user +
        ": SHIP.HST (root); a turn run by " + user + " is refused what it may not write (failure 75): give them back to " +
        user}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    writeUsersGame();
    c.change();
    EXPECT_EQ(ownerFindings(c.asUser), c.findings);
  }
}

TEST_F(OwnersTest, OwnersTurnAfterOneAsRootIsRefusedNamingTheOwnerAndMode) {
  writeUsersGame();

  Finished asRoot = run(false, "zorvik", {game_});
  ASSERT_EQ(asRoot.status, 0);
  ASSERT_EQ(asRoot.out.find("Error"), std::string::npos) << asRoot.out << asRoot.err;
  // The outbox that the root's turn created is root's.
  struct stat outbox{};
  ASSERT_EQ(::stat((game_ + "MESS.TMP").c_str(), &outbox), 0);
  ASSERT_EQ(outbox.st_uid, 0u);
  auto before = snapshotOf(game_);

  std::vector<std::string> warned = ownerFindings(true);
  Finished owners = run(true, "zorvik", {game_});

  ASSERT_EQ(warned.size(), 1u);
  EXPECT_NE(warned[0].find("MESS.TMP (root)"), std::string::npos) << warned[0];
  EXPECT_NE(warned[0].find("MESSPNT.TMP (root)"), std::string::npos) << warned[0];
  EXPECT_EQ(owners.status, 0);
  // The console keeps its words; standard error names who may write.
  EXPECT_NE(owners.out.find(" Error nr.  75 "), std::string::npos) << owners.out;
  EXPECT_NE(owners.err.find("the file allows reading only (owner root, uid 0, mode 0644)"), std::string::npos)
      << owners.err;
  EXPECT_EQ(snapshotOf(game_), before);
}

}  // namespace
}  // namespace zorvik::testing
