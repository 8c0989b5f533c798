// Whole turns through the driver: the parity check, the game directory from
// the command tail, the phase order and its two switches, and the error trap.
#include <cerrno>
#include <filesystem>
#include <optional>
#include <set>
#include <tuple>

#include "platform/console.h"
#include "run/game_directory.h"
#include "run/run_driver.h"
#include "support/foundation_helpers.h"
#include "support/game_test.h"

namespace zorvik::testing {
namespace {

constexpr std::string_view kStartLine = "\n Executing Zorvik!  Parity check: ";
const std::string kGoodRun = std::string(kStartLine) + "ok.\n\n";

class RunDriverTest : public GameTest {
 protected:
  std::vector<std::string> opened() const { return system.touched(Operation::open); }
};

// --- parity check -----------------------------------------------------------

struct ParityCase {
  const char* label;
  std::optional<std::size_t> size;  // nullopt: no ZORVIK.DAT at all
  std::string console;
  bool movedAside;  // ZORVIK.DAT ends up as ZORVIK.BAD
};

TEST_F(RunDriverTest, FailedParityCheckShowsItsTranscriptAndRunsNoPhase) {
  const std::string setupFirst = std::string(kStartLine) + " RED!\n You must run ZRVSETUP.exe first !\n";
  const std::string badFile = std::string(kStartLine) + " RED!\n Your data file is bad. :(\n\n";
  const std::vector<ParityCase> cases = {
      {"missing", std::nullopt, setupFirst, false},
      {"empty", 0, setupFirst, false},
      {"one byte", 1, setupFirst, false},
      {"two bytes", 2, std::string(kStartLine) + " RED!\n", true},
      {"three bytes", 3, badFile, true},
      {"one short", 5999, badFile, true},
      {"one long", 6001, badFile, true},
  };
  for (const ParityCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove_all(gameDirectory);
    std::filesystem::create_directory(gameDirectory);
    game.writeAll();
    Bytes data = patternBytes(c.size.value_or(0));
    if (c.size) {
      gamekit::writeBytes(pathOf("ZORVIK.DAT"), data);
    } else {
      std::filesystem::remove(pathOf("ZORVIK.DAT"));
    }
    auto before = snapshotOf(gameDirectory);
    std::size_t colouredBefore = console.coloured().size();

    EXPECT_EQ(runTurn(), c.console);

    EXPECT_NE(console.coloured().find("<4> RED!<7>", colouredBefore), std::string::npos);
    auto after = snapshotOf(gameDirectory);
    if (c.movedAside) {
      EXPECT_FALSE(after.contains("ZORVIK.DAT"));
      ASSERT_TRUE(after.contains("ZORVIK.BAD"));
      EXPECT_EQ(after["ZORVIK.BAD"], data);
      after["ZORVIK.DAT"] = after["ZORVIK.BAD"];
      after.erase("ZORVIK.BAD");
    } else {
      // Below 2 bytes the file stays as it was; a missing one is left empty.
      ASSERT_TRUE(after.contains("ZORVIK.DAT"));
      EXPECT_EQ(after["ZORVIK.DAT"], data);
      before["ZORVIK.DAT"] = data;
    }
    // Nothing else was created or touched: no phase ran and no log was written.
    EXPECT_EQ(after, before);
  }
}

TEST_F(RunDriverTest, MissingDataFileReactsTheSameOnTheNextRun) {
  game.writeAll();
  std::filesystem::remove(pathOf("ZORVIK.DAT"));
  const std::string expected = std::string(kStartLine) + " RED!\n You must run ZRVSETUP.exe first !\n";
  EXPECT_EQ(runTurn(), expected);
  EXPECT_EQ(runTurn(), expected);
  EXPECT_TRUE(exists("ZORVIK.DAT"));
  EXPECT_TRUE(bytesOf("ZORVIK.DAT").empty());
}

TEST_F(RunDriverTest, DamagedDataFileReplacesAnOlderBadFile) {
  game.writeAll();
  Bytes damaged = patternBytes(300, 7);
  gamekit::writeBytes(pathOf("ZORVIK.DAT"), damaged);
  gamekit::writeBytes(pathOf("ZORVIK.BAD"), patternBytes(6000, 99));

  runTurn();

  EXPECT_FALSE(exists("ZORVIK.DAT"));
  EXPECT_EQ(bytesOf("ZORVIK.BAD"), damaged);
}

TEST_F(RunDriverTest, DamagedDataFileInLowerCaseIsMovedOntoTheLowerCaseBadFile) {
  game.lowerCaseHostFiles = true;
  game.writeAll();
  Bytes damaged = patternBytes(100, 5);
  gamekit::writeBytes(pathOf("zorvik.dat"), damaged);
  gamekit::writeBytes(pathOf("zorvik.bad"), patternBytes(20, 1));
  auto namesBefore = namesIn(gameDirectory);

  runTurn();

  EXPECT_EQ(bytesOf("zorvik.bad"), damaged);
  std::vector<std::string> expected;
  for (const std::string& name : namesBefore) {
    if (name != "zorvik.dat") expected.push_back(name);
  }
  EXPECT_EQ(namesIn(gameDirectory), expected);
}

TEST_F(RunDriverTest, LowerCaseFilesOfTheHostAreUsedWhereTheyLie) {
  game.lowerCaseHostFiles = true;
  placeStadiumOrder();
  game.writeAll();
  auto before = namesIn(gameDirectory);
  Bytes planets = bytesOf("pdata.hst");

  EXPECT_EQ(runTurn(), kGoodRun);

  EXPECT_NE(bytesOf("pdata.hst"), planets);
  EXPECT_EQ(gamekit::readBuildingTable(pathOf("zorvik.dat")).entry(67), 1);
  // Only the files that did not exist at all are new, in capitals.
  auto expected = before;
  expected.insert(expected.end(), {"MESS.TMP", "MESSPNT.TMP", "ZORVIK.LOG"});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(namesIn(gameDirectory), expected);
}

// --- the game directory -----------------------------------------------------

TEST(GameDirectoryTest, DosTailIsTrimmedInCapitalsAndEndsInOneBackslash) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"   ", ""},
      {"  c:\\games\\one  ", "C:\\GAMES\\ONE\\"},
      {"C:\\GAMES\\ONE\\", "C:\\GAMES\\ONE\\"},
      {" C:\\MY GAME", "C:\\MY GAME\\"},
      {"c:", "C:\\"},
      {"\\", "\\"},
      {"z:\\tmp/", "Z:\\TMP/\\"},                   // only a backslash counts as the end
      {"c:\\\xe4rger\\\xc4", "C:\\\xe4RGER\\\xc4\\"},  // only a-z are folded
  };
  for (const auto& [tail, directory] : cases) {
    EXPECT_EQ(formGameDirectory(tail, kDosPaths), directory) << "tail [" << tail << "]";
  }
}

TEST(GameDirectoryTest, PosixTailIsTrimmedKeepsItsCaseAndEndsInOneSlash) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"   ", ""},
      {"/games/one", "/games/one/"},
      {"  /games/One  ", "/games/One/"},
      {"/games/one/", "/games/one/"},
      {"/my game", "/my game/"},
      {" rel\\dir ", "rel\\dir/"},
      {"/", "/"},
  };
  for (const auto& [tail, directory] : cases) {
    EXPECT_EQ(formGameDirectory(tail, kPosixPaths), directory) << "tail [" << tail << "]";
  }
}

TEST_F(RunDriverTest, EveryFormOfTheTailFindsTheGame) {
  std::string spaced = folder("my game");
  std::filesystem::create_directory(spaced);
  struct TailCase {
    std::string tail;
    std::string directory;  // where the game lies
  };
  const std::vector<TailCase> cases = {
      {gameDirectory, gameDirectory},
      {root + "game", gameDirectory},
      {"  " + root + "game" + kSeparator + "  ", gameDirectory},
      {"   " + root + "game   ", gameDirectory},
      {root + "my game", spaced},
      {" " + root + "my game" + kSeparator + " ", spaced},
      {"", currentDirectory},
      {"   ", currentDirectory},
  };
  for (const TailCase& c : cases) {
    SCOPED_TRACE("tail [" + c.tail + "]");
    gamekit::GameBuilder builder(c.directory);
    builder.config = game.config;
    builder.writeAll();
    std::filesystem::remove(c.directory + "ZORVIK.LOG");

    EXPECT_EQ(runTurnWithTail(c.tail), kGoodRun);

    EXPECT_EQ(textOfBytes(gamekit::readBytes(c.directory + "ZORVIK.LOG")),
              " " + std::string(47, '*') + "\r\r\n 12-21-2024    0  actions |  all ok!\r\n");
  }
}

TEST_F(RunDriverTest, TailIsFoldedToCapitalsOnlyWhereNamesIgnoreCase) {
  game.writeAll();
  if (kNativePaths.capitals) {
    // The same folder in lower case, as a Windows user may type it.
    std::string lower = gameDirectory;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
      return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    EXPECT_EQ(runTurnWithTail(lower), kGoodRun);
    EXPECT_TRUE(exists("ZORVIK.LOG"));
  } else {
    // Only ".../game" exists; the path is not folded to find it.
    EXPECT_EQ(runTurnWithTail(root + "GAME"), std::string(kStartLine) + " Error nr.  76 \n");
    EXPECT_FALSE(std::filesystem::exists(root + "GAME"));
  }
}

TEST_F(RunDriverTest, MissingGameDirectoryIsErrorSeventySixAndCreatesNothing) {
  auto rootBefore = namesIn(root);
  std::string missing = root + inRunsCase("nowhere");

  EXPECT_EQ(runTurnWithTail(missing), std::string(kStartLine) + " Error nr.  76 \n");

  EXPECT_EQ(namesIn(root), rootBefore);
  EXPECT_TRUE(namesIn(gameDirectory).empty());
  const std::string& said = diagnostics.text();
  EXPECT_EQ(said.rfind("zorvik: ", 0), 0u) << said;
  EXPECT_NE(said.find(missing + kSeparator + "ZORVIK.DAT"), std::string::npos) << said;
  EXPECT_NE(said.find("No such file or directory"), std::string::npos) << said;
  EXPECT_TRUE(said.ends_with(" (error 76)\n")) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1);
}

// --- phase order and the two switches ---------------------------------------

// Files opened by the run as the file traffic of a turn goes: parity check,
// configuration (twice), configuration report, loading, reset, construction,
// status reports (twice), effects, [ship rules], saving, log.
std::vector<std::string> expectedOpens(const std::vector<std::string>& shipRules) {
  std::vector<std::string> names = {"ZORVIK.DAT", "ZORVIK.CFG",  "ZORVIK.CFG", "PDATA.HST", "ZORVIK.DAT",
                                    "ZORVIK2.DAT", "ZORVIK2.DAT", "PDATA.HST",  "PDATA.HST", "PDATA.HST",
                                    "PDATA.HST",   "PDATA.HST"};
  names.insert(names.end(), shipRules.begin(), shipRules.end());
  for (const char* name : {"ZORVIK2.DAT", "ZORVIK.DAT", "ZORVIK.LOG"}) names.push_back(name);
  return names;
}

TEST_F(RunDriverTest, PhasesRunInTheirOrderAndTheShipRulesOnlyWhenSwitchedOn) {
  const std::vector<std::string> cloaking = {"SCD.HST", "SHIP.HST", "SCD.HST"};
  const std::vector<std::string> jump = {"SHIP.HST"};
  std::vector<std::string> both = cloaking;
  both.insert(both.end(), jump.begin(), jump.end());
  const std::vector<std::tuple<std::int16_t, std::int16_t, std::vector<std::string>>> cases = {
      {0, 0, {}},       {1, 0, cloaking}, {2, 0, {}},   {-1, 0, {}}, {0, 1, jump},
      {0, 32767, jump}, {0, -5, {}},      {1, 5, both}, {2, -1, {}}, {257, 0, {}},  // 257: low byte 1
  };
  for (const auto& [cloak, hull, shipRules] : cases) {
    SCOPED_TRACE("birdmenCloakFreighters " + std::to_string(cloak) + ", randomJumpHull " + std::to_string(hull));
    FaultInjectingSystemCalls fresh;
    fresh.setCurrentDirectory(currentDirectory);
    CapturedConsole screen;
    PlatformServices services{fresh, screen, diagnostics, clock, random};
    game.config.birdmenCloakFreighters = cloak;
    game.config.randomJumpHull = hull;
    game.writeAll();

    zorvik::runTurn(services, gameDirectory);

    EXPECT_EQ(screen.text(), kGoodRun);
    EXPECT_EQ(fresh.opened(), expectedOpens(shipRules));
  }
}

// --- the error trap ---------------------------------------------------------

TEST_F(RunDriverTest, ReadOnlyDataFileOpensAndFailsOnlyAtItsSave) {
  PlanetRecord& planet = game.planet(3);
  planet.owner = 2;
  planet.friendlyCode.set("brf");
  planet.supplies = 5000;
  planet.mc = 5000;
  game.writeAll();
  system.makeReadOnly(pathOf("ZORVIK.DAT"));
  Bytes data = bytesOf("ZORVIK.DAT");
  Bytes planets = bytesOf("PDATA.HST");

  EXPECT_EQ(runTurn(), std::string(kStartLine) + "ok.\n Error nr.  75 \n");

  EXPECT_EQ(bytesOf("ZORVIK.DAT"), data);
  // The phases ran and ZORVIK2.DAT was saved before the failing write.
  EXPECT_NE(bytesOf("PDATA.HST"), planets);
  EXPECT_EQ(gamekit::readFactoryTable(pathOf("ZORVIK2.DAT")).flag(3), 1);
  EXPECT_FALSE(exists("ZORVIK.LOG"));
  EXPECT_EQ(diagnostics.text(), "zorvik: cannot write " + pathOf("ZORVIK.DAT") +
                                    ": the file allows reading only (error 75)\n");
}

TEST_F(RunDriverTest, ReadOnlyLongFactoryFileFailsAtItsCutAsAReadOnlyFile) {
  game.writeAll();
  Bytes longer = bytesOf("ZORVIK2.DAT");
  longer.resize(1200, 0x55);
  gamekit::writeBytes(pathOf("ZORVIK2.DAT"), longer);
  system.makeReadOnly(pathOf("ZORVIK2.DAT"));

  EXPECT_EQ(runTurn(), std::string(kStartLine) + "ok.\n Error nr.  75 \n");

  EXPECT_EQ(bytesOf("ZORVIK2.DAT"), longer);
  EXPECT_FALSE(exists("ZORVIK.LOG"));
  EXPECT_EQ(diagnostics.text(), "zorvik: cannot shorten " + pathOf("ZORVIK2.DAT") +
                                    ": the file allows reading only (error 75)\n");
}

// A game directory on a file system mounted read-only: every open that asks
// for writing is refused with EROFS.
class ReadOnlyMount : public FaultInjectingSystemCalls {
 public:
  Opened open(const std::string& path, OpenAccess access, bool create) override {
    if (access != OpenAccess::readOnly) return {-1, EROFS, 0, EntryKind::file};
    return FaultInjectingSystemCalls::open(path, access, create);
  }
};

TEST_F(RunDriverTest, GameOnAReadOnlyMountFailsOnlyAtItsFirstWrite) {
  game.writeAll();
  auto before = snapshotOf(gameDirectory);
  ReadOnlyMount mount;
  PlatformServices services{mount, console, diagnostics, clock, random};

  zorvik::runTurn(services, gameDirectory);

  // Read as far as the construction, which writes back the planets.
  EXPECT_EQ(console.text(), std::string(kStartLine) + "ok.\n Error nr.  75 \n");
  EXPECT_EQ(diagnostics.text(), "zorvik: cannot write " + pathOf("PDATA.HST") +
                                    ": read-only file system (error 75)\n");
  EXPECT_EQ(snapshotOf(gameDirectory), before);
}

TEST_F(RunDriverTest, ReadOnlyOldConfigurationFailsAtItsUpgrade) {
  game.writeAll();
  Bytes old = patternBytes(40);
  gamekit::writeBytes(pathOf("ZORVIK.CFG"), old);
  system.makeReadOnly(pathOf("ZORVIK.CFG"));

  EXPECT_EQ(runTurn(), std::string(kStartLine) + "ok.\n Error nr.  75 \n");

  EXPECT_EQ(bytesOf("ZORVIK.CFG"), old);
  EXPECT_FALSE(exists("ZORVIK.LOG"));
}

TEST_F(RunDriverTest, DirectoryWhereAFileShouldBeIsErrorSeventyFive) {
  game.writeAll();
  std::filesystem::remove(pathOf("ZORVIK.CFG"));
  std::filesystem::create_directory(pathOf("ZORVIK.CFG"));
  EXPECT_EQ(runTurn(), std::string(kStartLine) + "ok.\n Error nr.  75 \n");
  EXPECT_FALSE(exists("ZORVIK.LOG"));

  std::filesystem::remove(pathOf("ZORVIK.CFG"));
  game.writeConfig();
  std::filesystem::remove(pathOf("ZORVIK.DAT"));
  std::filesystem::create_directory(pathOf("zorvik.dat"));
  EXPECT_EQ(runTurn(), std::string(kStartLine) + " Error nr.  75 \n");
  EXPECT_FALSE(exists("ZORVIK.DAT"));
  EXPECT_FALSE(exists("ZORVIK.LOG"));
}

TEST_F(RunDriverTest, FailedOpenOfAMissingFileGoesToTheTrapAndCreatesNothing) {
  game.writeAll();
  std::filesystem::remove(pathOf("ZORVIK.CFG"));
  system.failOn(Operation::open, "ZORVIK.CFG", EIO);

  EXPECT_EQ(runTurn(), std::string(kStartLine) + "ok.\n Error nr.  57 \n");

  EXPECT_FALSE(exists("ZORVIK.CFG"));
  EXPECT_FALSE(exists("ZORVIK.LOG"));
}

TEST_F(RunDriverTest, FailedListingGoesToTheTrapAndCreatesNothing) {
  game.writeAll();  // no ZORVIK.LOG yet: looking it up lists the directory
  system.failOn(Operation::list, gameDirectory, EACCES);

  EXPECT_EQ(runTurn(), std::string(kStartLine) + "ok.\n Error nr.  75 \n");

  EXPECT_FALSE(exists("ZORVIK.LOG"));
  EXPECT_EQ(system.touched(Operation::list).size(), 1u);
}

// Memory runs out while a directory is listed, as a growing list of names
// would find it.
class MemoryLessListing : public FaultInjectingSystemCalls {
 public:
  Result listDirectory(const std::string&, std::vector<std::string>&) override { throw std::bad_alloc(); }
};

TEST_F(RunDriverTest, ExhaustedMemoryIsFailureFourteen) {
  game.writeAll();  // no ZORVIK.LOG yet: looking it up lists the directory
  MemoryLessListing memoryLess;
  PlatformServices services{memoryLess, console, diagnostics, clock, random};

  EXPECT_EQ(zorvik::runTurn(services, gameDirectory), 0);

  EXPECT_EQ(console.text(), std::string(kStartLine) + "ok.\n Error nr.  14 \n");
  EXPECT_FALSE(exists("ZORVIK.LOG"));
  EXPECT_TRUE(diagnostics.text().ends_with(" (error 14)\n")) << diagnostics.text();
}

// --- failing every file operation of a turn in turn --------------------------

// Counts every call of a turn and fails the chosen one, passing the rest on.
class FailingNthCall : public SystemCalls {
 public:
  FailingNthCall(SystemCalls& inner, std::size_t failing, int error) : inner_(inner), failing_(failing), error_(error) {}

  Opened open(const std::string& path, OpenAccess access, bool create) override {
    return fails() ? Opened{-1, error_, 0, EntryKind::file} : inner_.open(path, access, create);
  }
  Result readAt(int fd, std::uint8_t* buffer, std::size_t count, std::int64_t offset) override {
    return fails() ? refused() : inner_.readAt(fd, buffer, count, offset);
  }
  Result writeAt(int fd, const std::uint8_t* buffer, std::size_t count, std::int64_t offset) override {
    return fails() ? refused() : inner_.writeAt(fd, buffer, count, offset);
  }
  Result truncate(int fd, std::int64_t size) override { return fails() ? refused() : inner_.truncate(fd, size); }
  Result sync(int fd) override { return fails() ? refused() : inner_.sync(fd); }
  Result close(int fd) override {
    // The descriptor is gone even when closing reports an error.
    Result result = inner_.close(fd);
    return fails() ? refused() : result;
  }
  Result remove(const std::string& path) override { return fails() ? refused() : inner_.remove(path); }
  Result rename(const std::string& from, const std::string& to) override {
    return fails() ? refused() : inner_.rename(from, to);
  }
  Result listDirectory(const std::string& directory, std::vector<std::string>& names) override {
    return fails() ? refused() : inner_.listDirectory(directory, names);
  }
  Result syncDirectory(const std::string& directory) override {
    return fails() ? refused() : inner_.syncDirectory(directory);
  }
  Result lockDirectory(const std::string& directory) override {
    return fails() ? refused() : inner_.lockDirectory(directory);
  }
  Result unlock(int handle) override {
    Result result = inner_.unlock(handle);
    return fails() ? refused() : result;
  }
  Result currentDirectory(std::string& path) override {
    return fails() ? refused() : inner_.currentDirectory(path);
  }
  std::string describe(int error) override { return inner_.describe(error); }

 private:
  bool fails() { return ++count_ == failing_; }
  Result refused() const { return {0, error_}; }

  SystemCalls& inner_;
  std::size_t failing_;
  int error_;
  std::size_t count_ = 0;
};

class FaultSweepTest : public GameTest {
 protected:
  // A turn that touches every kind of file: orders, a cloaking freighter, a
  // jumping ship and messages for all of them.
  void buildBusyGame() {
    game.config.birdmenCloakFreighters = 1;
    game.config.randomJumpHull = 5;
    placeStadiumOrder();
    ShipRecord& freighter = game.ship(7);
    freighter.owner = 3;
    freighter.friendlyCode.set("clk");
    freighter.hullNumber = 2;
    freighter.fuel = 1;
    ShipRecord& jumper = game.ship(9);
    jumper.owner = 6;
    jumper.hullNumber = 5;
    jumper.speed = 1;
    jumper.fuel = 100;
    jumper.courseX = 1500;
    random.draws = {0.25, 0.75};
  }

  // Fails each call worth failing of the busy turn in its own run, and checks
  // that every such run ends in the trap without a log entry.
  void failEachCallInTurn();

  void resetGame() {
    std::filesystem::remove_all(gameDirectory);
    std::filesystem::create_directory(gameDirectory);
    game.writeAll();
    random.draws = {0.25, 0.75};
  }
};

// The calls worth failing: every call that is no read or write, and the first
// and last read and write of each file between its open and its close (the
// ones in between take the same path through the code).
std::vector<std::size_t> callsWorthFailing(const std::vector<FaultInjectingSystemCalls::Call>& calls) {
  std::map<std::string, int> opens;
  std::map<std::tuple<std::string, int, Operation>, std::pair<std::size_t, std::size_t>> spans;
  std::set<std::size_t> chosen;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const auto& call = calls[i];
    std::size_t number = i + 1;
    if (call.operation == Operation::open) ++opens[call.path];
    if (call.operation != Operation::read && call.operation != Operation::write) {
      chosen.insert(number);
      continue;
    }
    auto key = std::make_tuple(call.path, opens[call.path], call.operation);
    auto found = spans.find(key);
    if (found == spans.end()) {
      spans[key] = {number, number};
    } else {
      found->second.second = number;
    }
  }
  for (const auto& [key, span] : spans) {
    chosen.insert(span.first);
    chosen.insert(span.second);
  }
  return {chosen.begin(), chosen.end()};
}

void FaultSweepTest::failEachCallInTurn() {
  resetGame();
  const std::string dataPath = game.pathOf("ZORVIK.DAT");
  const Bytes dataBefore = gamekit::readBytes(dataPath);

  FaultInjectingSystemCalls clean;
  clean.setCurrentDirectory(currentDirectory);
  {
    CapturedConsole screen;
    PlatformServices services{clean, screen, diagnostics, clock, random};
    ASSERT_EQ(zorvik::runTurn(services, gameDirectory), 0);
    ASSERT_EQ(screen.text(), kGoodRun);
    ASSERT_EQ(outbox().size(), 3u);  // the order, the cloaking and the jump were all reached
  }
  // The calls of the seam, as FailingNthCall counts them: the look at what an
  // open opened is part of the open.
  std::vector<FaultInjectingSystemCalls::Call> calls;
  for (const auto& call : clean.calls()) {
    if (call.operation != Operation::status) calls.push_back(call);
  }
  // The save begins with the third open of ZORVIK2.DAT; before it every
  // failure must leave ZORVIK.DAT as it was.
  std::size_t saveStart = 0;
  int factoryOpens = 0;
  for (std::size_t i = 0; i < calls.size() && saveStart == 0; ++i) {
    if (calls[i].operation == Operation::open && calls[i].path.ends_with("ZORVIK2.DAT") && ++factoryOpens == 3) {
      saveStart = i + 1;
    }
  }
  ASSERT_GT(saveStart, 0u);

  const std::vector<std::pair<int, std::string>> errors = {{EIO, "57"}, {ENOSPC, "61"}, {EBUSY, "70"}};
  std::size_t sweep = 0;
  for (std::size_t failing : callsWorthFailing(calls)) {
    const auto& [error, number] = errors[sweep++ % errors.size()];
    const auto& call = calls[failing - 1];
    SCOPED_TRACE("call " + std::to_string(failing) + " on " + call.path + ", errno " + std::to_string(error));
    resetGame();
    FaultInjectingSystemCalls real;
    real.setCurrentDirectory(currentDirectory);
    FailingNthCall faulty(real, failing, error);
    CapturedConsole screen;
    CapturedConsole said;
    PlatformServices services{faulty, screen, said, clock, random};

    EXPECT_EQ(zorvik::runTurn(services, gameDirectory), 0);

    EXPECT_TRUE(screen.text().ends_with(" Error nr.  " + number + " \n")) << screen.text();
    EXPECT_EQ(std::count(said.text().begin(), said.text().end(), '\n'), 1) << said.text();
    EXPECT_TRUE(said.text().ends_with(" (error " + number + ")\n")) << said.text();
    EXPECT_NE(said.text().find(call.path), std::string::npos) << said.text();  // names the file (or its directory)
    bool logClosing = call.operation == Operation::close && call.path.ends_with("ZORVIK.LOG");
    if (!logClosing) {
      EXPECT_EQ(logText(), "");  // a failed close may come after the entry was written
    }
    if (failing < saveStart) {
      EXPECT_EQ(gamekit::readBytes(dataPath), dataBefore);
    }
  }
  EXPECT_GT(sweep, 50u);
}

TEST_F(FaultSweepTest, EveryFailingFileOperationEndsTheTurnInTheTrap) {
  buildBusyGame();
  failEachCallInTurn();
}

// Every open of a lower-case file lists the directory first.
TEST_F(FaultSweepTest, EveryFailingFileOperationOnLowerCaseFilesEndsTheTurnInTheTrap) {
  buildBusyGame();
  game.lowerCaseHostFiles = true;
  failEachCallInTurn();
}

}  // namespace
}  // namespace zorvik::testing
