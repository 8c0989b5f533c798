// Whole turns through the driver: the parity check, the game directory from
// the command tail, the phase order and its two switches, and the error trap.
#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <tuple>

#include "platform/console.h"
#include "platform/file_owner.h"
#include "run/game_directory.h"
#include "run/run_driver.h"
#include "support/foundation_helpers.h"
#include "support/game_test.h"

namespace zorvik::testing {
namespace {

constexpr std::string_view kStartLine = "\n Executing Zorvik!  Parity check: ";
// The transcript of a turn that passes the parity check and finishes without an error.
const std::string kGoodRun = std::string(kStartLine) + "ok.\n\n";
// The tests expect this line when a turn fails after some of its files were already written. Where
// nothing was written before the failure, as on the read-only mount, the diagnostics must end
// without it.
const std::string kUndone = "zorvik: nothing of this turn is kept: every file is as it was before the run\n";

class RunDriverTest : public GameTest {
 protected:
  std::vector<std::string> opened() const { return system.touched(Operation::open); }
};

// --- parity check -----------------------------------------------------------

struct ParityCase {
  const char* label;
  std::optional<std::size_t> size;  // nullopt: no ZORVIK.DAT at all
  // The full console text of the turn, not just a part of it.
  std::string console;
  bool movedAside;  // ZORVIK.DAT ends up as ZORVIK.BAD
};

// The size of ZORVIK.DAT decides. 0 or 1 byte counts as not set up, and the file stays. Exactly 2
// bytes prints RED! without an explanation, and 3 or more of a wrong size adds that the file is
// bad; in both of these the file is moved aside. 5999 and 6001 sit on either side of the accepted
// size.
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
    // Starts each case in an empty folder. A ZORVIK.BAD left by the case before would send the
    // next damaged file to another name.
    std::filesystem::remove_all(gameDirectory);
    std::filesystem::create_directory(gameDirectory);
    game.writeAll();
    // A missing file is given empty data, because the run leaves an empty file in its place.
    Bytes data = patternBytes(c.size.value_or(0));
    if (c.size) {
      gamekit::writeBytes(pathOf("ZORVIK.DAT"), data);
    } else {
      std::filesystem::remove(pathOf("ZORVIK.DAT"));
    }
    auto before = snapshotOf(gameDirectory);
    // The coloured transcript grows over all cases. Searching from its present end keeps an
    // earlier RED! from satisfying a later case.
    std::size_t colouredBefore = console.coloured().size();

    EXPECT_EQ(runTurn(), c.console);

    EXPECT_NE(console.coloured().find("<4> RED!<7>", colouredBefore), std::string::npos);
    auto after = snapshotOf(gameDirectory);
    if (c.movedAside) {
      EXPECT_FALSE(after.contains("ZORVIK.DAT"));
      ASSERT_TRUE(after.contains("ZORVIK.BAD"));
      EXPECT_EQ(after["ZORVIK.BAD"], data);
      // Puts the moved file back under its old name in the snapshot, so one comparison with the
      // state before covers everything else.
      after["ZORVIK.DAT"] = after["ZORVIK.BAD"];
      after.erase("ZORVIK.BAD");
    } else {
      // Below 2 bytes the file stays as it was; a missing one is left empty.
      ASSERT_TRUE(after.contains("ZORVIK.DAT"));
      EXPECT_EQ(after["ZORVIK.DAT"], data);
      // Matters for the missing file: the state before has no such entry, and the empty file the
      // run creates is expected.
      before["ZORVIK.DAT"] = data;
    }
    // Nothing else was created or touched: no phase ran and no log was written.
    EXPECT_EQ(after, before);
  }
}

// The first run finds no file and leaves an empty one, so the second takes the path for an empty
// file. Both must say the same.
TEST_F(RunDriverTest, MissingDataFileReactsTheSameOnTheNextRun) {
  game.writeAll();
  std::filesystem::remove(pathOf("ZORVIK.DAT"));
  const std::string expected = std::string(kStartLine) + " RED!\n You must run ZRVSETUP.exe first !\n";
  EXPECT_EQ(runTurn(), expected);
  EXPECT_EQ(runTurn(), expected);
  EXPECT_TRUE(exists("ZORVIK.DAT"));
  EXPECT_TRUE(bytesOf("ZORVIK.DAT").empty());
}

TEST_F(RunDriverTest, DamagedDataFileInLowerCaseIsMovedBesideTheLowerCaseBadFile) {
  game.lowerCaseHostFiles = true;
  game.writeAll();
  Bytes damaged = patternBytes(100, 5);
  gamekit::writeBytes(pathOf("zorvik.dat"), damaged);
  gamekit::writeBytes(pathOf("zorvik.bad"), patternBytes(20, 1));
  auto namesBefore = namesIn(gameDirectory);

  runTurn();

  EXPECT_EQ(bytesOf("zorvik.bad"), patternBytes(20, 1));
  // The backup is new, so it takes the game's letter case.
  EXPECT_EQ(bytesOf(inRunsCase("zorvik.b01")), damaged);
  std::vector<std::string> expected = {inRunsCase("zorvik.b01")};
  for (const std::string& name : namesBefore) {
    if (name != "zorvik.dat") expected.push_back(name);
  }
  std::sort(expected.begin(), expected.end());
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
  // Only the files that did not exist at all are new, in the host's case.
  auto expected = before;
  for (const char* name : {"mess.tmp", "messpnt.tmp", "zorvik.log"}) expected.push_back(inRunsCase(name));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(namesIn(gameDirectory), expected);
}

// --- the game directory -----------------------------------------------------

TEST(GameDirectoryTest, DosTailIsTrimmedInCapitalsAndEndsInOneBackslash) {
  // Blanks are cut at both ends but kept inside. An empty tail stays empty and gets no backslash,
  // since "\" alone would mean the root of the drive instead of the current directory.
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
  // Here a backslash is an ordinary character: " rel\dir " loses its blanks, keeps the backslash
  // and gets a slash at the end. "/" already ends in one and stays as it is.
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
  // A tail works with or without the closing separator, with blanks around it and with a blank
  // inside. An empty or blank one means the current directory.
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
    // The cases use different folders, so a complete game is written into the one this case must
    // find.
    gamekit::GameBuilder builder(c.directory);
    builder.config = game.config;
    builder.writeAll();
    // The log is compared as a whole below, and an entry from an earlier case in the same folder
    // would spoil that.
    std::filesystem::remove(c.directory + "ZORVIK.LOG");

    // The good transcript alone does not tell which folder was used; the log inside c.directory
    // does.
    EXPECT_EQ(runTurnWithTail(c.tail), kGoodRun);

    EXPECT_EQ(textOfBytes(gamekit::readBytes(c.directory + "ZORVIK.LOG")),
              " " + std::string(47, '*') + "\r\r\n 12-21-2024    0  actions |  all ok!\r\n");
  }
}

TEST_F(RunDriverTest, TailIsFoldedToCapitalsOnlyWhereNamesIgnoreCase) {
  game.writeAll();
  if (kNativePaths.capitals) {
    // The same folder in lower case, as a Windows user may type it.
    EXPECT_EQ(runTurnWithTail(asciiLowered(gameDirectory)), kGoodRun);
    EXPECT_TRUE(exists("ZORVIK.LOG"));
  } else {
    // Only ".../game" exists; the path is not folded to find it.
    EXPECT_EQ(runTurnWithTail(root + "GAME"), std::string(kStartLine) + " Error nr.  76 \n");
    EXPECT_FALSE(std::filesystem::exists(root + "GAME"));
  }
}

// A caller's hooks come while the run holds the game, so that no other run
// comes between a look at the game and the turn, or the turn and what the
// caller then keeps of it.
TEST_F(RunDriverTest, HooksComeWithTheGameLockedAndARefusalChangesNothing) {
  placeStadiumOrder();
  game.writeAll();
  auto before = snapshotOf(gameDirectory);
  PlatformServices services{system, console, diagnostics, clock, random};
  auto lockedNow = [&] {
    SystemCalls::Result locked = system.lockDirectory(gameDirectory);
    if (locked.ok()) system.unlock(static_cast<int>(locked.value));
    return locked.error == EAGAIN;
  };
  bool lockedAtAdmission = false;

  TurnOutcome refused = zorvik::runTurn(services, gameDirectory, {[&] {
                                          lockedAtAdmission = lockedNow();
                                          return false;
                                        },
                                                                   {}});

  EXPECT_TRUE(lockedAtAdmission);
  EXPECT_EQ(refused.end, TurnEnd::notAdmitted);
  EXPECT_EQ(refused.journalStage, JournalStage::clean);
  EXPECT_EQ(snapshotOf(gameDirectory), before);
  EXPECT_EQ(diagnostics.text(), "");

  std::optional<TurnOutcome> told;
  bool lockedWhenTold = false;
  TurnOutcome played = zorvik::runTurn(services, gameDirectory, {[] { return true; }, [&](const TurnOutcome& outcome) {
                                                                   told = outcome;
                                                                   lockedWhenTold = lockedNow();
                                                                 }});

  EXPECT_TRUE(played.completed());
  EXPECT_EQ(played.actions, 2);
  EXPECT_EQ(played.messages, 1);
  EXPECT_EQ(played.journalStage, JournalStage::committed);
  ASSERT_TRUE(told);
  EXPECT_TRUE(told->completed());
  EXPECT_TRUE(lockedWhenTold);
  EXPECT_TRUE(exists("ZORVIK.LOG"));

  // Only a completed turn is told.
  std::filesystem::remove(pathOf("PDATA.HST"));
  told.reset();
  TurnOutcome failed = zorvik::runTurn(services, gameDirectory, {{}, [&](const TurnOutcome& outcome) { told = outcome; }});
  EXPECT_EQ(failed.end, TurnEnd::failed);
  EXPECT_EQ(failed.failureNumber, 53);
  EXPECT_EQ(failed.failure, "cannot open " + gameDirectory + "PDATA.HST: the host's planet file is missing");
  EXPECT_FALSE(told);
}

TEST_F(RunDriverTest, MissingGameDirectoryIsErrorSeventySixAndCreatesNothing) {
  auto rootBefore = namesIn(root);
  std::string missing = root + inRunsCase("nowhere");

  EXPECT_EQ(runTurnWithTail(missing), std::string(kStartLine) + " Error nr.  76 \n");

  EXPECT_EQ(namesIn(root), rootBefore);
  EXPECT_TRUE(namesIn(gameDirectory).empty());
  EXPECT_EQ(diagnostics.text(), "zorvik: no such game directory: " + missing + " (error 76)\n");
}

// A damaged data file is kept whatever lies around already: ZORVIK.BAD, the
// first free ZORVIK.Bnn, or in place of the oldest of those.
TEST_F(RunDriverTest, DamagedDataFileIsNeverDestroyed) {
  namespace fs = std::filesystem;
  struct Case {
    const char* label;
    // Called after the damaged file is written. The lambdas use putFile and numbered by reference,
    // so both must live as long as the table.
    std::function<void()> arrange;
    std::string expectedName;
  };
  // The seed gives files of equal length different contents, so a mix-up between them shows in the
  // snapshot.
  auto putFile = [&](const std::string& name, std::uint8_t seed) { gamekit::writeBytes(pathOf(name), patternBytes(7, seed)); };
  // Pads to two digits: 3 gives ZORVIK.B03 and 42 gives ZORVIK.B42.
  auto numbered = [](int n) { return std::string("ZORVIK.B") + (n < 10 ? "0" : "") + std::to_string(n); };
  const std::vector<Case> cases = {
      {"nothing there", [] {}, "ZORVIK.BAD"},
      {"an older bad file in lower case", [&] { putFile("zorvik.bad", 1); }, "ZORVIK.B01"},
      {"a directory in its place", [&] { fs::create_directory(pathOf("ZORVIK.BAD")); }, "ZORVIK.B01"},
      {"the first two numbers taken",
       [&] {
         putFile("ZORVIK.BAD", 1);
         putFile("ZORVIK.B01", 2);
         putFile("zorvik.b02", 3);
       },
       "ZORVIK.B03"},
      {"every number taken",
       [&] {
         putFile("ZORVIK.BAD", 1);
         auto now = fs::file_time_type::clock::now();
         for (int n = 1; n <= 99; ++n) {
           putFile(numbered(n), static_cast<std::uint8_t>(n));
           // B42 is the oldest.
           fs::last_write_time(pathOf(numbered(n)), now - std::chrono::hours(n == 42 ? 1000 : n));
         }
       },
       "ZORVIK.B42"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(gameDirectory);
    fs::create_directory(gameDirectory);
    game.writeAll();
    // One byte short of the accepted size, which is enough to have the file moved aside.
    Bytes damaged = patternBytes(5999, 0x77);
    gamekit::writeBytes(pathOf("ZORVIK.DAT"), damaged);
    c.arrange();
    // Taken after arrange(), so the older backups are part of what must survive.
    auto before = snapshotOf(gameDirectory);

    runTurn();

    auto after = snapshotOf(gameDirectory);
    EXPECT_FALSE(after.contains("ZORVIK.DAT"));
    ASSERT_TRUE(after.contains(c.expectedName));
    EXPECT_EQ(after[c.expectedName], damaged);
    // Everything else is as it was, the replaced oldest backup apart.
    before.erase("ZORVIK.DAT");
    after.erase(c.expectedName);
    // When every number is taken, this name exists before and after with different contents, so it
    // leaves both snapshots.
    before.erase(c.expectedName);
    EXPECT_EQ(after, before);
  }
}

// --- phase order and the two switches ---------------------------------------

// Files opened by the run, each once at its first use as the phases go:
// parity check, configuration, configuration report, loading, [ship rules],
// log. A file the run creates is opened only at the commit.
std::vector<std::string> expectedOpens(const std::vector<std::string>& shipRules) {
  std::vector<std::string> names = {"ZORVIK.DAT", "ZORVIK.CFG", "PDATA.HST", "ZORVIK2.DAT"};
  names.insert(names.end(), shipRules.begin(), shipRules.end());
  names.push_back("ZORVIK.LOG");
  return names;
}

// The game files that the turn opened up to its log entry: the journal's own
// opens, and the syncs of the finished turn, are not the rules' traffic.
std::vector<std::string> opensOfTheRules(const FaultInjectingSystemCalls& system) {
  std::vector<std::string> names;
  for (const std::string& name : system.opened()) {
    // Goes by the start of the name, since journal files open between the rules' own files and
    // would break up the expected order.
    if (name.starts_with("ZORVIK.JN")) continue;
    names.push_back(name);
    // The log is the last file of the rules. It is kept in the list, and whatever opens after it
    // is ignored.
    if (name == "ZORVIK.LOG") break;
  }
  return names;
}

TEST_F(RunDriverTest, PhasesRunInTheirOrderAndTheShipRulesOnlyWhenSwitchedOn) {
  const std::vector<std::string> cloaking = {"SHIP.HST"};  // SCD.HST is made at the commit
  const std::vector<std::string> jump = {"SHIP.HST"};
  const std::vector<std::string> both = cloaking;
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
    std::filesystem::remove(pathOf("SCD.HST"));  // as an earlier case's turn made it

    zorvik::runTurn(services, gameDirectory);

    EXPECT_EQ(screen.text(), kGoodRun);
    EXPECT_EQ(opensOfTheRules(fresh), expectedOpens(shipRules));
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
  // The phases ran and ZORVIK2.DAT was saved before the failing write, in
  // the run's image of it: none of it reached the disk.
  EXPECT_EQ(system.count(Operation::write, "ZORVIK2.DAT"), 0);
  EXPECT_EQ(bytesOf("PDATA.HST"), planets);
  EXPECT_EQ(gamekit::readFactoryTable(pathOf("ZORVIK2.DAT")).flag(3), 0);
  EXPECT_FALSE(exists("ZORVIK.LOG"));
  // Nothing reached the disk, so nothing was put back.
  EXPECT_EQ(diagnostics.text(), "zorvik: cannot write " + pathOf("ZORVIK.DAT") + ": the file allows reading only" +
                                    ownershipNote(pathOf("ZORVIK.DAT")) + " (error 75)\n");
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
  EXPECT_EQ(diagnostics.text(), "zorvik: cannot shorten " + pathOf("ZORVIK2.DAT") + ": the file allows reading only" +
                                    ownershipNote(pathOf("ZORVIK2.DAT")) + " (error 75)\n");
}

// A game directory on a file system mounted read-only: every open that asks
// for writing is refused with EROFS.
class ReadOnlyMount : public FaultInjectingSystemCalls {
 public:
  // Refuses before the base class is reached, so files can be had here only by opening them for
  // reading. Loading works in the test below because the run makes do with such an open.
  Result open(const std::string& path, OpenAccess access, bool create) override {
    if (access != OpenAccess::readOnly) return {0, EROFS};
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
  // Without the line about undoing: the write that failed was the first one of the turn.
  EXPECT_EQ(diagnostics.text(), "zorvik: cannot write " + pathOf("PDATA.HST") +
                                    ": read-only file system (error 75)\n");
  EXPECT_EQ(snapshotOf(gameDirectory), before);
}

TEST_F(RunDriverTest, ReadOnlyOldConfigurationFailsAtItsUpgrade) {
  game.writeAll();
  // A configuration of 40 bytes is of the older, shorter form, which the run rewrites. Reading it
  // works, so the error comes at that write.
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
  // "ok." is printed first because the data file is sound and the configuration is opened after
  // the parity check.
  EXPECT_EQ(runTurn(), std::string(kStartLine) + "ok.\n Error nr.  75 \n");
  EXPECT_FALSE(exists("ZORVIK.LOG"));

  std::filesystem::remove(pathOf("ZORVIK.CFG"));
  // Repairs the first half of the test, so that the data file is the only thing wrong in the
  // second.
  game.writeConfig();
  std::filesystem::remove(pathOf("ZORVIK.DAT"));
  std::filesystem::create_directory(pathOf("zorvik.dat"));
  // This time the parity check itself cannot open its file, so no "ok." appears. The directory has
  // its name in lower case and still counts as the data file.
  EXPECT_EQ(runTurn(), std::string(kStartLine) + " Error nr.  75 \n");
  EXPECT_FALSE(exists("ZORVIK.DAT"));
  EXPECT_FALSE(exists("ZORVIK.LOG"));
}

TEST_F(RunDriverTest, FailedOpenOfAMissingFileGoesToTheTrapAndCreatesNothing) {
  game.writeAll();
  std::filesystem::remove(pathOf("ZORVIK.CFG"));
  // The file is missing and the open fails for another reason. Only a plain "not found" may be
  // treated as a missing file, so the run must stop here and not create one.
  system.failOn(Operation::open, "ZORVIK.CFG", EIO);

  EXPECT_EQ(runTurn(), std::string(kStartLine) + "ok.\n Error nr.  57 \n");

  EXPECT_FALSE(exists("ZORVIK.CFG"));
  EXPECT_FALSE(exists("ZORVIK.LOG"));
}

TEST_F(RunDriverTest, FailedListingGoesToTheTrapAndCreatesNothing) {
  game.writeAll();  // no ZORVIK.LOG yet: looking it up lists the directory
  // Refuses the listing that the search for a log in any spelling needs. Taking the refusal for
  // "no such file" would create a log beside one that may exist.
  system.failOn(Operation::list, gameDirectory, EACCES);

  EXPECT_EQ(runTurn(), std::string(kStartLine) + "ok.\n Error nr.  75 \n");

  EXPECT_FALSE(exists("ZORVIK.LOG"));
  // One listing in the whole turn: after the failure nothing tries it again.
  EXPECT_EQ(system.touched(Operation::list).size(), 1u);
}

// Memory runs out while a directory is listed, as a growing list of names
// would find it.
class MemoryLessListing : public FaultInjectingSystemCalls {
 public:
  // Throws where the real call would return an error code, so this reaches the trap as an
  // exception and not as a failed Result.
  Result listDirectory(const std::string&, std::vector<std::string>&) override { throw std::bad_alloc(); }
};

TEST_F(RunDriverTest, ExhaustedMemoryIsFailureFourteen) {
  game.writeAll();  // no ZORVIK.LOG yet: looking it up lists the directory
  MemoryLessListing memoryLess;
  PlatformServices services{memoryLess, console, diagnostics, clock, random};

  TurnOutcome outcome = zorvik::runTurn(services, gameDirectory);

  EXPECT_EQ(outcome.end, TurnEnd::failed);
  EXPECT_EQ(outcome.failureNumber, 14);
  EXPECT_EQ(outcome.journalStage, JournalStage::clean);
  EXPECT_EQ(console.text(), std::string(kStartLine) + "ok.\n Error nr.  14 \n");
  EXPECT_FALSE(exists("ZORVIK.LOG"));
  // Before the commit: no file was changed, so nothing is put back.
  EXPECT_TRUE(diagnostics.text().ends_with(" (error 14)\n")) << diagnostics.text();
}

// --- what the run starts from ------------------------------------------------

// A run context made on memory that held something else: every record and
// table starts as zeros, the hull record included, whatever the memory held.
TEST_F(RunDriverTest, RunStateStartsAsZerosOnReusedMemory) {
  // A raw byte array has no alignment of its own to rely on, so alignas makes it fit for the
  // object built in it.
  alignas(RunContext) unsigned char memory[sizeof(RunContext)];
  // Fills the memory with a value other than zero, so any member left without an initial value
  // shows up as 0xAA bytes.
  std::memset(memory, 0xAA, sizeof memory);
  PlatformServices services{system, console, diagnostics, clock, random};
  auto* run = new (memory) RunContext(services);

  auto zeros = [](const auto& record) {
    // The qualified name is needed because the fixture has a bytesOf() of its own that takes a
    // file name and would hide this one.
    auto bytes = zorvik::bytesOf(record);
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t byte) { return byte == 0; });
  };
  EXPECT_TRUE(zeros(run->hullRecord));
  EXPECT_TRUE(zeros(run->config));
  for (int k = 1; k <= BuildingTable::kEntryCount; ++k) ASSERT_EQ(run->buildings.entry(k), 0);
  EXPECT_EQ(run->journal.actionCount, 0);
  // An object placed into existing memory is not destroyed by itself, so the destructor is called
  // by hand. The array needs no freeing.
  run->~RunContext();
}

// A fault of the program itself that surfaces as any other exception.
class FaultyProgram : public FaultInjectingSystemCalls {
 public:
  explicit FaultyProgram(bool standard) : standard_(standard) {}
  Result open(const std::string& path, OpenAccess access, bool create) override {
    if (path.ends_with("ZORVIK.LOG") && !thrown_) {
      // Set before the throw, so the fault comes once. Opens of the log that follow go through,
      // and undoing the turn is not disturbed by a second exception.
      thrown_ = true;
      if (standard_) throw std::out_of_range("no entry 3001");
      // An int is not derived from std::exception and carries no text, so a handler for standard
      // exceptions alone would let it out of the driver.
      throw 42;
    }
    return FaultInjectingSystemCalls::open(path, access, create);
  }

 private:
  bool standard_;
  bool thrown_ = false;
};

TEST_F(RunDriverTest, AnyOtherExceptionIsInternalErrorFiftyOneAndTheTurnIsUndone) {
  for (bool standard : {true, false}) {
    SCOPED_TRACE(standard ? "a standard exception" : "something else thrown");
    placeStadiumOrder();  // everything but the log is written when the fault comes
    game.writeAll();
    auto before = snapshotOf(gameDirectory);
    FaultyProgram faulty(standard);
    faulty.setCurrentDirectory(currentDirectory);
    CapturedConsole screen;
    CapturedConsole said;
    PlatformServices services{faulty, screen, said, clock, random};

    TurnOutcome outcome = zorvik::runTurn(services, gameDirectory);

    EXPECT_EQ(outcome.failureNumber, 51);
    EXPECT_EQ(screen.text(), std::string(kStartLine) + "ok.\n Error nr.  51 \n");
    EXPECT_EQ(said.text().rfind("zorvik: internal error", 0), 0u) << said.text();
    if (standard) {
      EXPECT_NE(said.text().find("no entry 3001 (error 51)"), std::string::npos) << said.text();
    }
    EXPECT_EQ(snapshotOf(gameDirectory), before);
  }
}

}  // namespace
}  // namespace zorvik::testing
