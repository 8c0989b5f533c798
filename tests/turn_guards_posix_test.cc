// What keeps a turn from doing harm on POSIX: a second process on a game in
// the middle of a turn, and special files in place of game files.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "run/run_driver.h"
#include "support/foundation_helpers.h"
#include "support/game_test.h"
#include "support/program_runner_posix.h"

namespace zorvik::testing {
namespace {

constexpr std::string_view kStartLine = "\n Executing Zorvik!  Parity check: ";

class TurnGuardsOnPosixTest : public GameTest {};

// Holds the turn still at its first open after the lock, until told to go on.
class PausingSystemCalls : public FaultInjectingSystemCalls {
 public:
  PausingSystemCalls(int tell, int wait) : tell_(tell), wait_(wait) {}

  Result lockDirectory(const std::string& directory) override {
    Result locked = FaultInjectingSystemCalls::lockDirectory(directory);
    locked_ = locked.ok();
    return locked;
  }
  Result open(const std::string& path, OpenAccess access, bool create) override {
    if (locked_) {
      locked_ = false;
      char byte = 1;
      if (::write(tell_, &byte, 1) != 1 || ::read(wait_, &byte, 1) != 1) ::_exit(3);
    }
    return FaultInjectingSystemCalls::open(path, access, create);
  }

 private:
  int tell_;
  int wait_;
  bool locked_ = false;
};

// Two processes on one game: the second, started while the first is in the
// middle of its turn, ends at once and changes nothing; the first completes
// its one turn.
TEST_F(TurnGuardsOnPosixTest, SecondProcessOnAGameEndsWithFailureSeventyWhileTheFirstPlaysItsTurn) {
  placeStadiumOrder();
  game.writeAll();
  auto before = snapshotOf(gameDirectory);
  int held[2];
  int proceed[2];
  ASSERT_EQ(::pipe(held), 0);
  ASSERT_EQ(::pipe(proceed), 0);

  pid_t first = ::fork();
  if (first == 0) {
    PausingSystemCalls calls(held[1], proceed[0]);
    calls.setCurrentDirectory(currentDirectory);
    CapturedConsole screen;
    CapturedConsole said;
    FixedClock fixed;
    ScriptedRandom draws;
    PlatformServices services{calls, screen, said, fixed, draws};
    zorvik::runTurn(services, gameDirectory);
    ::_exit(screen.text().ends_with("ok.\n\n") ? 0 : 1);
  }
  char byte = 0;
  ASSERT_EQ(::read(held[0], &byte, 1), 1) << "the first run holds the game";

  std::string second = runProgram({gameDirectory}, currentDirectory).out;
  EXPECT_EQ(second, std::string(kStartLine) + " Error nr.  70 \n");
  EXPECT_EQ(snapshotOf(gameDirectory), before);

  ASSERT_EQ(::write(proceed[1], &byte, 1), 1);
  int status = -1;
  ::waitpid(first, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::string log = logText();
  EXPECT_EQ(std::count(log.begin(), log.end(), '*'), 47) << "exactly one turn";
  EXPECT_EQ(gamekit::readBuildingTable(pathOf("ZORVIK.DAT")).entry(67), 1);
  EXPECT_FALSE(exists("ZORVIK.JNL"));
  for (int fd : {held[0], held[1], proceed[0], proceed[1]}) ::close(fd);
}

// A FIFO, a socket or a device where a game file should be is refused at its
// open, without waiting for a writer and without reading it as empty.
TEST_F(TurnGuardsOnPosixTest, SpecialFileInPlaceOfAGameFileIsFailureSeventyFiveWithoutWaiting) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
  };
  const std::vector<Case> cases = {
      {"ZORVIK.CFG", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }},
      {"SHIP.HST", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }},
      {"MESSPNT.TMP",
       [](const std::string& path) {
         int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         ASSERT_LT(path.size(), sizeof address.sun_path);
         std::copy(path.begin(), path.end(), address.sun_path);
         ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         ::close(fd);
       }},
      {"ZORVIK.LOG", [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(gameDirectory);
    std::filesystem::create_directory(gameDirectory);
    game.config.birdmenCloakFreighters = 1;
    game.planet(5).owner = 2;
    game.planet(5).friendlyCode.set("con");  // so the outbox is used
    game.writeAll();
    std::filesystem::remove(pathOf(c.name));
    c.make(pathOf(c.name));
    auto before = snapshotOf(gameDirectory);

    EXPECT_TRUE(runTurn().ends_with(" Error nr.  75 \n"));

    EXPECT_EQ(snapshotOf(gameDirectory), before);
    EXPECT_FALSE(exists("ZORVIK.JNL"));
  }
}

}  // namespace
}  // namespace zorvik::testing
