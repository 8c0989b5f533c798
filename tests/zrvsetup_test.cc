// zrvsetup: sets a game up, never overwrites, changes settings by name and
// starts the tables afresh with backups.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>

#include "commands/shell/command_line.h"
#include "commands/setup/starter_config.h"
#include "gamefiles/special_code_list.h"
#include "platform/byte_text.h"
#include "hostfiles/little_endian.h"
#include "platform/native_process.h"
#include "platform/platform_conventions.h"
#include "state/config_fields.h"
#include "state/configuration_file.h"
#include "run/licence.h"
#include "support/foundation_helpers.h"
#include "support/tool_test.h"

namespace zorvik::testing {
namespace {

// The codes that a turn with the starter configuration acts on.
constexpr const char* kStarterCodes = "bst cst btp ctp bmr cmr bns cns brf crf bnu cnu bfp cfp sts STS con noc";

class ZrvsetupTest : public ToolTest {
 protected:
  // A game as the host leaves it before the add-on is set up.
  ZrvsetupTest() { game.writePlanetFile(); }

  Bytes starterBytes() const {
    auto bytes = zorvik::bytesOf(tools::starterConfig());
    return Bytes(bytes.begin(), bytes.end());
  }
};

TEST_F(ZrvsetupTest, NewGameGetsEveryStateFileAndTheStarterConfiguration) {
  ToolRun run = zrvsetup({dir()});

  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "ZORVIK.DAT: created, 6000 bytes: no buildings yet\n"
            "ZORVIK2.DAT: created, 1000 bytes: no robotic factories yet\n"
            "ZORVIK.CFG: created with the starter configuration (zrvtool config shows it)\n" +
            inRunsCase("xtrfcode.txt") + ": created with the codes that a turn acts on: " +
                std::string(kStarterCodes) + "\n");
  std::vector<std::string> names = {"PDATA.HST", "ZORVIK.CFG", "ZORVIK.DAT", "ZORVIK2.DAT", inRunsCase("xtrfcode.txt")};
  std::sort(names.begin(), names.end());
  EXPECT_EQ(namesIn(gameDirectory), names);
  EXPECT_EQ(bytesOf("ZORVIK.DAT"), Bytes(6000));
  EXPECT_EQ(bytesOf("ZORVIK2.DAT"), Bytes(1000));
  EXPECT_EQ(bytesOf("ZORVIK.CFG"), starterBytes());
}

// The host's list of special codes: Zorvik's are added once, every other
// byte stays where it was, and the file keeps the name it is found under.
TEST_F(ZrvsetupTest, SpecialCodesAreAddedToTheHostsListOnceAndNothingElseChanges) {
  const std::string cloakCodes = " CLK clk";
  struct Case {
    const char* label;
    bool lowerCaseGame;
    std::string entry;                       // the list as it lies in the game, "" for none
    std::string before;
    std::vector<std::string> settings;
    std::string expectedEntry;
    std::string appended;                    // behind before
    std::string said;                        // zrvsetup's line on the list
  };
  const std::string created = inRunsCase("xtrfcode.txt");
  const std::vector<Case> cases = {
      {"absent, lower-case game", true, "", "", {}, created, std::string(kStarterCodes) + kNativeLineEnd.data(),
       ": created with the codes that a turn acts on: " + std::string(kStarterCodes)},
      {"absent, capitals game, cloaking on", false, "", "", {"--set", "birdmenCloakFreighters=1"}, created,
       std::string(kStarterCodes) + cloakCodes + kNativeLineEnd.data(),
       ": created with the codes that a turn acts on: " + std::string(kStarterCodes) + cloakCodes},
      // "c" stands for every confirmation and for "con"; "stsx" is no token.
      {"other add-ons' codes, CR LF, last line open", false, "XTRFCODE.TXT", "lfm md X c\r\nBJG\tstsx", {},
       "XTRFCODE.TXT", "\r\nbst btp bmr bns brf bnu bfp sts STS noc\r\n",
       ": added the codes that a turn acts on: bst btp bmr bns brf bnu bfp sts STS noc"},
      {"other add-ons' codes in a lower-case game", true, "xtrfcode.txt", "HUD ! EGG\n", {"--set",
       "birdmenCloakFreighters=1"}, "xtrfcode.txt", std::string(kStarterCodes) + cloakCodes + "\n",
       ": added the codes that a turn acts on: " + std::string(kStarterCodes) + cloakCodes},
      {"Zorvik's codes already, some by a shorter one", false, "Xtrfcode.Txt",
       "b cst ctp cmr cns crf cnu cfp sts STS con noc C cl\n", {"--set", "birdmenCloakFreighters=1"}, "Xtrfcode.Txt", "",
       ": holds every code that a turn acts on already"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove_all(gameDirectory);
    std::filesystem::create_directory(gameDirectory);
    game.lowerCaseHostFiles = c.lowerCaseGame;
    game.writePlanetFile();
    if (!c.entry.empty()) gamekit::writeBytes(pathOf(c.entry), textBytes(c.before));
    std::vector<std::string> arguments = c.settings;
    arguments.push_back(dir());

    ToolRun run = zrvsetup(arguments);

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(c.expectedEntry + c.said + "\n"), std::string::npos) << run.out;
    EXPECT_EQ(bytesOf(c.expectedEntry), textBytes(c.before + c.appended));
    std::vector<std::string> names = namesIn(gameDirectory);
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& name) { return equalsIgnoringAsciiCase(name, "xtrfcode.txt"); }),
              1);
  }
}

// Switching a ship rule on adds its codes; switching it off takes none away,
// for another add-on may act on the same code.
TEST_F(ZrvsetupTest, SwitchingCloakingOffKeepsItsCodesInTheHostsList) {
  ASSERT_EQ(zrvsetup({"--set", "birdmenCloakFreighters=1", dir()}).status, 0);
  Bytes on = bytesOf(inRunsCase("xtrfcode.txt"));

  ToolRun off = zrvsetup({"--set", "birdmenCloakFreighters=0", dir()});

  EXPECT_EQ(off.status, 0) << off.err;
  EXPECT_EQ(bytesOf(inRunsCase("xtrfcode.txt")), on);
  EXPECT_NE(off.out.find("holds every code that a turn acts on already"), std::string::npos) << off.out;
}

// A list that zrvsetup cannot append to is found before anything is written.
TEST_F(ZrvsetupTest, SpecialCodesThatCannotBeReadOrWrittenStopItBeforeAnyChange) {
  std::filesystem::create_directory(pathOf("xtrfcode.txt"));
  ToolRun directory = zrvsetup({dir()});
  EXPECT_EQ(directory.status, 1);
  EXPECT_NE(directory.err.find("xtrfcode.txt: not a regular file"), std::string::npos) << directory.err;
  EXPECT_EQ(namesIn(gameDirectory), (std::vector<std::string>{"PDATA.HST", "xtrfcode.txt"}));
  std::filesystem::remove(pathOf("xtrfcode.txt"));

  gamekit::writeBytes(pathOf("xtrfcode.txt"), Bytes(static_cast<std::size_t>(tools::kLargestSpecialCodesFile) + 1, ' '));
  ToolRun huge = zrvsetup({dir()});
  EXPECT_EQ(huge.status, 1);
  EXPECT_NE(huge.err.find("xtrfcode.txt: 1048577 bytes, more than"), std::string::npos) << huge.err;
  EXPECT_EQ(namesIn(gameDirectory), (std::vector<std::string>{"PDATA.HST", "xtrfcode.txt"}));
}

TEST_F(ZrvsetupTest, StarterConfigurationMakesEveryBuildingCostAndActWithBothShipRulesOff) {
  const AddonConfig config = tools::starterConfig();
  struct Building {
    const char* name;
    std::int16_t supplies, mc, effect;
  };
  const std::vector<Building> buildings = {
      {"stadium", config.stadiumCostSupplies, config.stadiumCostMc, config.stadiumEffect},
      {"theme park", config.themeParkCostSupplies, config.themeParkCostMc, config.themeParkEffect},
      {"mining research", config.miningResearchCostSupplies, config.miningResearchCostMc, config.miningResearchEffect},
      {"school", config.schoolCostSupplies, config.schoolCostMc, config.schoolEffect},
      {"university", config.universityCostSupplies, config.universityCostMc, config.universityEffect},
      {"family planning", config.familyPlanningCostSupplies, config.familyPlanningCostMc, config.familyPlanningEffect},
      {"robotic factory", config.roboticFactoryCostSupplies, config.roboticFactoryCostMc, config.roboticFactoryProduces},
  };
  for (const Building& building : buildings) {
    SCOPED_TRACE(building.name);
    EXPECT_GT(building.supplies, 0);
    EXPECT_GT(building.mc, 0);
    EXPECT_GT(building.effect, 0);
  }
  EXPECT_GT(config.maximumMiningResearch, 0);
  EXPECT_GT(config.maximumFamilyPlannings, 0);
  // A university acts only where the level is at least the school's.
  EXPECT_GT(config.universityEffect, config.schoolEffect);
  EXPECT_EQ(config.birdmenCloakFreighters, 0);
  EXPECT_EQ(config.randomJumpHull, 0);
}

TEST_F(ZrvsetupTest, SetUpGameIsLeftAsItIsByEveryLaterRun) {
  zrvsetup({dir()});
  gamekit::writeBytes(pathOf("ZORVIK.DAT"), int16Bytes(std::vector<std::int16_t>(3000, 1)));
  auto before = snapshotOf(gameDirectory);

  ToolRun again = zrvsetup({dir()});

  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out,
            "ZORVIK.DAT: left as it is (6000 bytes)\n"
            "ZORVIK2.DAT: left as it is (1000 bytes)\n"
            "ZORVIK.CFG: left as it is (50 bytes)\n" +
            inRunsCase("xtrfcode.txt") + ": holds every code that a turn acts on already\n");
  EXPECT_EQ(snapshotOf(gameDirectory), before);
}

TEST_F(ZrvsetupTest, ExistingFilesOfAnySizeAreNeverOverwritten) {
  struct Case {
    const char* label;
    std::string name;
    std::size_t size;
    int status;
    std::string said;  // on stdout, or on stderr for a failure
  };
  const std::vector<Case> cases = {
      {"short factory file", "ZORVIK2.DAT", 400, 0,
       "ZORVIK2.DAT: left as it is (400 bytes, not 1000; the next turn writes it afresh, forgetting every robotic "
       "factory)\n"},
      {"long factory file", "ZORVIK2.DAT", 1200, 0,
       "ZORVIK2.DAT: left as it is (1200 bytes, not 1000; the next turn cuts it back to its first 1000)\n"},
      {"older configuration", "ZORVIK.CFG", 40, 0,
       "ZORVIK.CFG: left as it is (40 bytes, the older layout: the next turn upgrades it)\n"},
      {"long configuration", "ZORVIK.CFG", 60, 0,
       "ZORVIK.CFG: left as it is (60 bytes, more than 50: every turn warns and uses the first 50)\n"},
      {"lower-case name", "zorvik.dat", 6000, 0, "zorvik.dat: left as it is (6000 bytes)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove_all(gameDirectory);
    std::filesystem::create_directory(gameDirectory);
    game.writePlanetFile();
    gamekit::writeBytes(pathOf(c.name), patternBytes(c.size));

    ToolRun run = zrvsetup({dir()});

    EXPECT_EQ(run.status, c.status);
    EXPECT_NE((c.status == 0 ? run.out : run.err).find(c.said), std::string::npos) << run.out << run.err;
    EXPECT_EQ(bytesOf(c.name), patternBytes(c.size));
    // The other files are still set up, and no second copy of this one is made.
    EXPECT_EQ(namesIn(gameDirectory).size(), 5u);
  }
}

TEST_F(ZrvsetupTest, DamagedDataFileIsAFailureThatWritesNothingAtAll) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--set", "stadiumCostMc=3"},
      {"--set", "stadiumCostMc=3", "--set", "randomJumpHull=15"},
  };
  for (const std::vector<std::string>& settings : cases) {
    SCOPED_TRACE(settings.size());
    std::filesystem::remove_all(gameDirectory);
    std::filesystem::create_directory(gameDirectory);
    game.writePlanetFile();
    gamekit::writeBytes(pathOf("ZORVIK.DAT"), patternBytes(5999));
    if (!settings.empty()) gamekit::writeBytes(pathOf("ZORVIK.CFG"), int16Bytes(std::vector<std::int16_t>(20, 4)));
    auto before = snapshotOf(gameDirectory);
    std::vector<std::string> arguments = settings;
    arguments.push_back(dir());

    ToolRun run = zrvsetup(arguments);

    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "zrvsetup: " + gameDirectory +
                           "ZORVIK.DAT: 5999 bytes where 6000 belong; zrvsetup changed nothing (zrvsetup --reset "
                           "keeps it as ZORVIK.BAK and starts the tables afresh)\n");
    EXPECT_EQ(snapshotOf(gameDirectory), before);
  }
}

TEST_F(ZrvsetupTest, ConfigurationThatCannotBeWrittenIsFoundBeforeAnyOtherFileIsCreated) {
  gamekit::writeBytes(pathOf("ZORVIK.CFG"), starterBytes());
  system.makeReadOnly(pathOf("ZORVIK.CFG"));

  ToolRun run = zrvsetup({"--set", "stadiumCostMc=3", dir()});

  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "zrvsetup: " + gameDirectory + "ZORVIK.CFG: cannot open for writing: " +
                         system.describe(EACCES) + "\n");
  EXPECT_EQ(namesIn(gameDirectory), (std::vector<std::string>{"PDATA.HST", "ZORVIK.CFG"}));
  EXPECT_EQ(bytesOf("ZORVIK.CFG"), starterBytes());
}

TEST_F(ZrvsetupTest, EmptyFilesLeftByAnEarlyTurnCountAsMissing) {
  // A turn before zrvsetup leaves an empty ZORVIK.DAT behind, and asks for zrvsetup.
  runTurn();
  ASSERT_EQ(bytesOf("ZORVIK.DAT").size(), 0u);
  gamekit::writeBytes(pathOf("zorvik.cfg"), {});

  ToolRun run = zrvsetup({dir()});

  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(bytesOf("ZORVIK.DAT"), Bytes(6000));
  EXPECT_EQ(bytesOf("zorvik.cfg"), starterBytes());
  // Where names ignore case, the two are one file.
  if (!kNativePaths.capitals) {
    EXPECT_FALSE(exists("ZORVIK.CFG"));
  }
  EXPECT_NE(run.out.find("zorvik.cfg: created with the starter configuration"), std::string::npos);
}

TEST_F(ZrvsetupTest, SettingsChangeOnlyTheirFieldsByName) {
  zrvsetup({dir()});

  ToolRun run = zrvsetup({"--set", "stadiumCostMc=1234", "--set", "randomJumpHull=0", "--set", "stadiumEffect=+9", dir()});

  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("ZORVIK.CFG: stadiumCostMc 400 -> 1234\n"
                         "ZORVIK.CFG: randomJumpHull 0 -> 0\n"
                         "ZORVIK.CFG: stadiumEffect 3 -> 9\n"),
            std::string::npos)
      << run.out;
  AddonConfig expected = tools::starterConfig();
  expected.stadiumCostMc = 1234;
  expected.stadiumEffect = 9;
  auto bytes = zorvik::bytesOf(expected);
  EXPECT_EQ(bytesOf("ZORVIK.CFG"), Bytes(bytes.begin(), bytes.end()));
}

TEST_F(ZrvsetupTest, SettingAnOlderConfigurationUpgradesItAsATurnWould) {
  Bytes old = int16Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20});
  gamekit::writeBytes(pathOf("ZORVIK.CFG"), old);

  ToolRun run = zrvsetup({"--set", "schoolEffect=7", dir()});

  EXPECT_EQ(run.status, 0) << run.err;
  // Said once, as done: not also "left as it is".
  EXPECT_EQ(run.out,
            "ZORVIK.DAT: created, 6000 bytes: no buildings yet\n"
            "ZORVIK2.DAT: created, 1000 bytes: no robotic factories yet\n"
            "ZORVIK.CFG: upgraded from the older layout of 40 bytes, as a turn would\n"
            "ZORVIK.CFG: schoolEffect 12 -> 7\n" +
            inRunsCase("xtrfcode.txt") + ": created with the codes that a turn acts on: " +
                std::string(kStarterCodes) + "\n");
  Bytes set = bytesOf("ZORVIK.CFG");

  // What a turn's own upgrade makes of the same file, with the same change.
  gamekit::writeBytes(pathOf("ZORVIK.CFG"), old);
  readConfiguration(context());
  Bytes upgraded = bytesOf("ZORVIK.CFG");
  upgraded[offsetOf(*findConfigField("schoolEffect"))] = 7;
  EXPECT_EQ(set, upgraded);
}

TEST_F(ZrvsetupTest, WrongArgumentsAreBadUsageAndWriteNothing) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--set", "bogus=5"}, "no configuration field is called 'bogus'; the fields are: stadiumCostSupplies, "
                             "stadiumCostMc, stadiumEffect,"},
      {{"--set", "stadiumCostMC=5"}, "no configuration field is called 'stadiumCostMC'; did you mean 'stadiumCostMc'?\n"},
      {{"--set", "stadiumEfect=5"}, "no configuration field is called 'stadiumEfect'; did you mean 'stadiumEffect'?\n"},
      {{"--set", "stadiumCostMc", "800"}, "zrvsetup: use --set stadiumCostMc=800, not --set stadiumCostMc 800\n"},
      {{"--set", "stadiumCostMc=32768"}, "the value of stadiumCostMc must lie in -32768 ... 32767, not 32768"},
      {{"--set", "stadiumCostMc=-32769"}, "the value of stadiumCostMc must lie in -32768 ... 32767, not -32769"},
      {{"--set", "stadiumCostMc=99999999999999999999"}, "must lie in -32768 ... 32767"},
      {{"--set", "stadiumCostMc=12a"}, "the value of stadiumCostMc must be a whole number, not '12a'"},
      {{"--set", "stadiumCostMc="}, "must be a whole number, not ''"},
      {{"--set", "stadiumCostMc=+-3"}, "must be a whole number, not '+-3'"},
      {{"--set", "stadiumCostMc"}, "use --set stadiumCostMc=VALUE, not --set stadiumCostMc"},
      {{"--force"}, "--force requires --reset"},
      {{"--bogus"}, "zrvsetup: unknown option '--bogus'\n"},
      {{"-V"}, "zrvsetup: unknown option '-V'; did you mean '--version'?\n"},
      {{"--set-aside-journal"}, "zrvsetup: --set excludes --set-aside-journal\n"},
      {{"--reset", "--undo-journal"}, "zrvsetup: --set excludes --undo-journal\n"},
      {{"one", "two"}, "zrvsetup: unexpected argument 'two': zrvsetup takes one directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    std::vector<std::string> arguments = c.arguments;
    // A good setting before the bad one is not written either.
    arguments.insert(arguments.begin(), {"--set", "stadiumEffect=9"});
    if (c.arguments.size() != 2 || c.arguments[0] != "one") arguments.push_back(dir());

    ToolRun run = zrvsetup(arguments);

    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(std::string("usage: ") + std::string(tools::kZrvsetupUsage) + "\n"), std::string::npos);
    EXPECT_EQ(namesIn(gameDirectory), std::vector<std::string>{"PDATA.HST"});
  }
}

TEST_F(ZrvsetupTest, DirectoryThatIsMissingOrAFileIsAFailureAndNothingIsCreated) {
  gamekit::writeBytes(root + "a file", patternBytes(5));
  struct Case {
    std::string directory;
    std::string message;
  };
  const std::vector<Case> cases = {
      {root + "no such game", "zrvsetup: no such game directory: " + root + "no such game\n"},
      {root + "a file", "zrvsetup: " + root + "a file: not a directory\n"},
  };
  for (const Case& c : cases) {
    ToolRun run = zrvsetup({c.directory});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.message);
  }
  EXPECT_FALSE(std::filesystem::exists(root + "no such game"));
  EXPECT_EQ(gamekit::readBytes(root + "a file"), patternBytes(5));
}

TEST_F(ZrvsetupTest, DirectoryInPlaceOfAStateFileIsAFailure) {
  std::filesystem::create_directory(pathOf("ZORVIK.CFG"));

  ToolRun run = zrvsetup({dir()});

  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "zrvsetup: " + gameDirectory + "ZORVIK.CFG: not a regular file; move it away and run zrvsetup again\n");
  EXPECT_TRUE(std::filesystem::is_directory(pathOf("ZORVIK.CFG")));
  // Found before the tables that it would otherwise have created.
  EXPECT_EQ(namesIn(gameDirectory), (std::vector<std::string>{"PDATA.HST", "ZORVIK.CFG"}));
}

TEST_F(ZrvsetupTest, ResetKeepsTheOldTablesAsBackups) {
  zrvsetup({dir()});
  Bytes buildings = int16Bytes(std::vector<std::int16_t>(3000, 2));
  Bytes factories = int16Bytes(std::vector<std::int16_t>(500, 1));
  gamekit::writeBytes(pathOf("ZORVIK.DAT"), buildings);
  gamekit::writeBytes(pathOf("ZORVIK2.DAT"), factories);
  Bytes config = bytesOf("ZORVIK.CFG");

  ToolRun run = zrvsetup({"--reset", dir()});

  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "ZORVIK.DAT: kept as ZORVIK.BAK\n"
            "ZORVIK2.DAT: kept as ZORVIK2.BAK\n"
            "ZORVIK.DAT: created, 6000 bytes: no buildings yet\n"
            "ZORVIK2.DAT: created, 1000 bytes: no robotic factories yet\n"
            "ZORVIK.CFG: left as it is (50 bytes)\n" +
            inRunsCase("xtrfcode.txt") + ": holds every code that a turn acts on already\n");
  EXPECT_EQ(bytesOf("ZORVIK.BAK"), buildings);
  EXPECT_EQ(bytesOf("ZORVIK2.BAK"), factories);
  EXPECT_EQ(bytesOf("ZORVIK.DAT"), Bytes(6000));
  EXPECT_EQ(bytesOf("ZORVIK2.DAT"), Bytes(1000));
  EXPECT_EQ(bytesOf("ZORVIK.CFG"), config);
}

// The add-on's files take the game's letter case, as a turn's new files do;
// the host's planet file decides.
TEST_F(ZrvsetupTest, GameInLowerCaseGetsItsFilesAndBackupsInLowerCase) {
  std::filesystem::remove(pathOf("PDATA.HST"));
  game.lowerCaseHostFiles = true;
  game.writePlanetFile();

  ToolRun run = zrvsetup({dir()});
  ToolRun reset = zrvsetup({"--reset", dir()});

  EXPECT_EQ(run.status, 0) << run.err;
  const std::string dat = inRunsCase("zorvik.dat");
  const std::string dat2 = inRunsCase("zorvik2.dat");
  const std::string cfg = inRunsCase("zorvik.cfg");
  EXPECT_EQ(run.out, dat + ": created, 6000 bytes: no buildings yet\n" + dat2 +
                         ": created, 1000 bytes: no robotic factories yet\n" + cfg +
                         ": created with the starter configuration (zrvtool config shows it)\n" +
                         inRunsCase("xtrfcode.txt") + ": created with the codes that a turn acts on: " +
                         kStarterCodes + "\n");
  EXPECT_EQ(reset.status, 0) << reset.err;
  EXPECT_EQ(reset.out, dat + ": kept as " + inRunsCase("zorvik.bak") + "\n" + dat2 + ": kept as " +
                           inRunsCase("zorvik2.bak") + "\n" + dat + ": created, 6000 bytes: no buildings yet\n" +
                           dat2 + ": created, 1000 bytes: no robotic factories yet\n" + cfg +
                           ": left as it is (50 bytes)\n" +
                           inRunsCase("xtrfcode.txt") + ": holds every code that a turn acts on already\n");
  std::vector<std::string> expected = {"pdata.hst", cfg, dat, dat2, inRunsCase("zorvik.bak"), inRunsCase("zorvik2.bak"),
                                       inRunsCase("xtrfcode.txt")};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(namesIn(gameDirectory), expected);
  EXPECT_EQ(bytesOf(cfg), starterBytes());
}

TEST_F(ZrvsetupTest, ResetNeverReplacesABackupWithoutForce) {
  zrvsetup({dir()});
  gamekit::writeBytes(pathOf("ZORVIK.DAT"), patternBytes(5000));  // damaged: a reset is the way out
  gamekit::writeBytes(pathOf("zorvik.bak"), patternBytes(6000, 7));
  auto before = snapshotOf(gameDirectory);

  ToolRun refused = zrvsetup({"--reset", dir()});

  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "zrvsetup: " + gameDirectory +
                             "zorvik.bak: a backup is there already; move it away, or add --force to replace it\n");
  EXPECT_EQ(snapshotOf(gameDirectory), before);

  ToolRun forced = zrvsetup({"--reset", "--force", dir()});

  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(bytesOf("zorvik.bak"), patternBytes(5000));
  if (!kNativePaths.capitals) {
    EXPECT_FALSE(exists("ZORVIK.BAK"));
  }
  EXPECT_EQ(bytesOf("ZORVIK.DAT"), Bytes(6000));
}

TEST_F(ZrvsetupTest, InterruptedTurnOrARunningOneStopsItBeforeAnyChange) {
  gamekit::writeBytes(pathOf("ZORVIK.JNL"), patternBytes(30));
  ToolRun journal = zrvsetup({dir()});
  EXPECT_EQ(journal.status, 1);
  // One that cannot be trusted: running zorvik first would not help.
  EXPECT_NE(journal.err.find("zrvsetup: " + gameDirectory + "ZORVIK.JNL: the journal of an interrupted turn, which "
                             "cannot be trusted ("),
            std::string::npos)
      << journal.err;
  EXPECT_TRUE(journal.err.ends_with("); zrvsetup --set-aside-journal " + dir() + " moves it aside, then zrvsetup\n"))
      << journal.err;
  EXPECT_EQ(namesIn(gameDirectory), (std::vector<std::string>{"PDATA.HST", "ZORVIK.JNL"}));
  std::filesystem::remove(pathOf("ZORVIK.JNL"));

  // The game's lock is held, as a running turn holds it.
  std::unique_ptr<SystemCalls> other = native::systemCalls();
  SystemCalls::Result held = other->lockDirectory(gameDirectory);
  ASSERT_TRUE(held.ok());

  ToolRun locked = zrvsetup({dir()});

  other->unlock(static_cast<int>(held.value));
  EXPECT_EQ(locked.status, 1);
  EXPECT_EQ(locked.err, "zrvsetup: cannot lock " + gameDirectory + ": another run of zorvik is at work on this game\n");
  EXPECT_EQ(namesIn(gameDirectory), std::vector<std::string>{"PDATA.HST"});
}

// What zrvsetup refuses, each refusal with the one option that overrides it.
TEST_F(ZrvsetupTest, RefusalsProtectAPlayedGameAndAWrongDirectory) {
  // A game that has played two turns, a stadium standing on planet 12.
  auto playedGame = [&](bool withLog) {
    zrvsetup({dir()});
    placeStadiumOrder();
    game.writePlanetFile();
    runTurn();
    runTurn();
    ASSERT_TRUE(gamekit::readPlanets(pathOf("PDATA.HST"))[11].friendlyCode.is("cst"));
    if (!withLog) std::filesystem::remove(pathOf("ZORVIK.LOG"));
  };
  struct Case {
    const char* label;
    std::function<void()> prepare;
    std::string option;  // the one that overrides the refusal
    std::vector<std::string> found;  // what the refusal says it found
  };
  const std::vector<Case> cases = {
      {"played, both tables lost",
       [&] {
         playedGame(true);
         std::filesystem::rename(pathOf("ZORVIK.DAT"), pathOf("ZORVIK.B01"));
         std::filesystem::remove(pathOf("ZORVIK2.DAT"));
       },
       "--empty-tables",
       {"the game has played (ZORVIK.LOG holds entries of played turns, the last of 12-21-2024, and 1 planet "
        "carries a building's confirmation code (cst 1)), but ZORVIK.DAT and ZORVIK2.DAT are missing",
        "backups of the tables in the game directory: ZORVIK.B01 (6000 bytes)", "add --empty-tables"}},
      {"codes on planets, no log, an empty data file",
       [&] {
         playedGame(false);
         gamekit::writeBytes(pathOf("ZORVIK.DAT"), {});
       },
       "--empty-tables",
       {"the game has played (1 planet carries a building's confirmation code (cst 1)), but ZORVIK.DAT is missing",
        "no backup of the tables is in the game directory"}},
      {"played, the factory table lost",
       [&] {
         playedGame(true);
         std::filesystem::remove(pathOf("ZORVIK2.DAT"));
       },
       "--empty-tables",
       {"but ZORVIK2.DAT is missing: an empty factory table now would forget every robotic factory of the game",
        "or add --empty-tables to start the factories afresh"}},
      {"no PDATA.HST", [&] { std::filesystem::remove(pathOf("PDATA.HST")); }, "--without-pdata",
       {dir() + ": no PDATA.HST here, in any letter case", "add --without-pdata to set it up all the same"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove_all(gameDirectory);
    std::filesystem::create_directory(gameDirectory);
    game = gamekit::GameBuilder(gameDirectory);
    game.writePlanetFile();
    c.prepare();
    auto before = snapshotOf(gameDirectory);

    ToolRun refused = zrvsetup({dir()});

    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    for (const std::string& said : c.found) EXPECT_NE(refused.err.find(said), std::string::npos) << refused.err;
    EXPECT_TRUE(refused.err.ends_with("zrvsetup changed nothing (add " + c.option + " to set it up all the same)\n") ||
                refused.err.ends_with(" afresh; zrvsetup changed nothing\n"))
        << refused.err;
    EXPECT_EQ(snapshotOf(gameDirectory), before);
    // Another refusal's option does not override this one.
    ToolRun other = zrvsetup({c.option == "--empty-tables" ? "--without-pdata" : "--empty-tables", dir()});
    EXPECT_EQ(other.status, 1);
    EXPECT_EQ(snapshotOf(gameDirectory), before);

    ToolRun overridden = zrvsetup({c.option, dir()});

    EXPECT_EQ(overridden.status, 0) << overridden.err;
    EXPECT_EQ(bytesOf("ZORVIK.DAT").size(), 6000u);
    EXPECT_EQ(bytesOf("ZORVIK2.DAT"), Bytes(1000));
  }

  // A fresh game is set up with or without either option.
  for (const std::string& option : {std::string("--empty-tables"), std::string("--without-pdata"), std::string()}) {
    SCOPED_TRACE(option);
    std::filesystem::remove_all(gameDirectory);
    std::filesystem::create_directory(gameDirectory);
    game.writePlanetFile();
    std::vector<std::string> arguments{dir()};
    if (!option.empty()) arguments.insert(arguments.begin(), option);
    ToolRun run = zrvsetup(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(bytesOf("ZORVIK.DAT"), Bytes(6000));
  }
}

TEST_F(ZrvsetupTest, EveryFieldIsTakenAtItsBoundsAndRefusedOneStepPastThem) {
  gamekit::writeBytes(pathOf("HULLSPEC.DAT"), Bytes(60 * 20));  // hulls 1 ... 20
  zrvsetup({dir()});
  auto set = [&](const ConfigField& field, int value, bool allow) {
    std::vector<std::string> arguments{"--set", std::string(field.name) + "=" + std::to_string(value), dir()};
    if (allow) arguments.insert(arguments.begin(), "--allow-out-of-range");
    return zrvsetup(arguments);
  };
  auto stored = [&](const ConfigField& field) {
    return gamekit::int16At(bytesOf("ZORVIK.CFG"), offsetOf(field));
  };
  for (const ConfigField& field : configFields()) {
    SCOPED_TRACE(field.name);
    FieldRange range = rangeOf(field, 20);
    if (field.member == &AddonConfig::randomJumpHull) {
      EXPECT_EQ(range.highest, 20);
    }
    for (int value : {int{range.lowest}, int{range.highest}}) {
      ToolRun taken = set(field, value, false);
      EXPECT_EQ(taken.status, 0) << taken.err;
      EXPECT_EQ(stored(field), value);
    }
    for (int value : {range.lowest - 1, range.highest + 1}) {
      if (value < -32768 || value > 32767) continue;
      auto before = snapshotOf(gameDirectory);
      ToolRun refused = set(field, value, false);
      EXPECT_EQ(refused.status, 1);
      EXPECT_EQ(refused.out, "");
      std::string said = "zrvsetup: " + std::string(field.name) + "=" + std::to_string(value) +
                         " lies outside its sensible range " + std::to_string(range.lowest) + " ... " +
                         std::to_string(range.highest) + ": ";
      EXPECT_TRUE(refused.err.starts_with(said)) << refused.err;
      EXPECT_GT(refused.err.size(), said.size() + 80) << "the reason: " << refused.err;
      EXPECT_TRUE(refused.err.ends_with("zrvsetup: zrvsetup changed nothing (add --allow-out-of-range to write such "
                                        "values all the same)\n"))
          << refused.err;
      EXPECT_EQ(snapshotOf(gameDirectory), before);

      ToolRun allowed = set(field, value, true);
      EXPECT_EQ(allowed.status, 0) << allowed.err;
      EXPECT_EQ(stored(field), value);
    }
  }
}

// randomJumpHull is held against the HULLSPEC.DAT that a turn would read.
TEST_F(ZrvsetupTest, JumpHullIsCheckedAgainstTheHullFileFoundAsTheTurnFindsIt) {
  struct Case {
    const char* label;
    std::size_t gameBytes;      // 0: none in the game directory
    std::size_t currentBytes;   // 0: none in the current directory
    int highest;
  };
  const std::vector<Case> cases = {
      {"the game's copy", 60 * 12 + 30, 60 * 40, 12},
      {"a game copy under 10 bytes: the current directory's", 9, 60 * 40, 40},
      {"none in the game: the current directory's", 0, 60 * 7, 7},
      {"none anywhere", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove(pathOf("HULLSPEC.DAT"));
    std::filesystem::remove(currentDirectory + "HULLSPEC.DAT");
    if (c.gameBytes > 0) gamekit::writeBytes(pathOf("HULLSPEC.DAT"), Bytes(c.gameBytes));
    if (c.currentBytes > 0) gamekit::writeBytes(currentDirectory + "HULLSPEC.DAT", Bytes(c.currentBytes));

    EXPECT_EQ(zrvsetup({"--set", "randomJumpHull=" + std::to_string(c.highest), dir()}).status, 0);
    ToolRun refused = zrvsetup({"--set", "randomJumpHull=" + std::to_string(c.highest + 1), dir()});

    EXPECT_EQ(refused.status, 1);
    std::string why = c.highest > 0 ? "the HULLSPEC.DAT that a turn finds holds " + std::to_string(c.highest) + " hulls"
                                    : "a turn finds no HULLSPEC.DAT";
    EXPECT_NE(refused.err.find("sensible range 0 ... " + std::to_string(c.highest) + ": " + why), std::string::npos)
        << refused.err;
  }
}

TEST_F(ZrvsetupTest, QuietLeavesOutTheFilesLeftAsTheyAre) {
  zrvsetup({dir()});

  ToolRun loud = zrvsetup({"--set", "stadiumCostMc=800", dir()});
  ToolRun quiet = zrvsetup({"--quiet", "--set", "stadiumCostMc=900", dir()});
  ToolRun nothing = zrvsetup({"--quiet", dir()});

  EXPECT_EQ(loud.out,
            "ZORVIK.DAT: left as it is (6000 bytes)\n"
            "ZORVIK2.DAT: left as it is (1000 bytes)\n"
            "ZORVIK.CFG: stadiumCostMc 400 -> 800\n" +
                inRunsCase("xtrfcode.txt") + ": holds every code that a turn acts on already\n");
  EXPECT_EQ(quiet.out, "ZORVIK.CFG: stadiumCostMc 800 -> 900\n");
  EXPECT_EQ(nothing.status, 0);
  EXPECT_EQ(nothing.out, "");
}

TEST_F(ZrvsetupTest, HelpAndVersionAnswerWithStatusZero) {
  ToolRun help = zrvsetup({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--set NAME=VALUE"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("--reset"), std::string::npos);

  ToolRun version = zrvsetup({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("zrvsetup (Zorvik) ") + ZORVIK_VERSION + "\n" + std::string(kLicenceNotice) + "\n");
  EXPECT_EQ(namesIn(gameDirectory), std::vector<std::string>{"PDATA.HST"});
}

}  // namespace
}  // namespace zorvik::testing
