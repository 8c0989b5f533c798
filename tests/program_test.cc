// The program itself, started as a host starts it: its standard output
// through a pipe, standard error, and its exit status.
#include <filesystem>

#include "run/licence.h"
#include "support/foundation_helpers.h"
#include "support/game_test.h"
#include "support/program_runner.h"

namespace zorvik::testing {
namespace {

constexpr std::string_view kStartLine = "\n Executing Zorvik!  Parity check: ";

class ProgramTest : public GameTest {
 protected:
  void SetUp() override { game.writeAll(); }
};

TEST_F(ProgramTest, TurnOnAGameEndsWithStatusZeroInEveryCase) {
  struct Case {
    const char* label;
    std::optional<std::size_t> dataSize;  // nullopt: no ZORVIK.DAT
    std::string out;
  };
  const std::vector<Case> cases = {
      {"good", 6000, std::string(kStartLine) + "ok.\n\n"},
      {"missing data file", std::nullopt, std::string(kStartLine) + " RED!\n You must run ZRVSETUP.exe first !\n"},
      {"two bytes", 2, std::string(kStartLine) + " RED!\n"},
      {"damaged", 100, std::string(kStartLine) + " RED!\n Your data file is bad. :(\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove(pathOf("ZORVIK.LOG"));
    if (!c.dataSize) {
      std::filesystem::remove(pathOf("ZORVIK.DAT"));
    } else if (*c.dataSize == 6000) {
      game.writeBuildingFile();
    } else {
      gamekit::writeBytes(pathOf("ZORVIK.DAT"), patternBytes(*c.dataSize));
    }

    Finished run = runProgram({gameDirectory}, root);

    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, onConsole(c.out));  // a pipe gets no colour
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(exists("ZORVIK.LOG"), c.dataSize == 6000u);
  }
}

TEST_F(ProgramTest, FailedRunNamesTheFileOnStandardError) {
  std::string missing = root + inRunsCase("no such game");

  Finished run = runProgram({missing}, root);

  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, onConsole(std::string(kStartLine) + " Error nr.  76 \n"));
  EXPECT_EQ(run.err.rfind("zorvik: ", 0), 0u) << run.err;
  EXPECT_EQ(run.err, onConsole("zorvik: no such game directory: " + missing + " (error 76)\n"));
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(ProgramTest, HelpAndVersionAreAnsweredWhereNoGameHasTheirName) {
  std::string empty = folder("empty");
  std::filesystem::create_directory(empty);

  Finished version = runProgram({"--version"}, empty);
  Finished help = runProgram({"--help"}, empty);

  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, onConsole("zorvik (Zorvik) " ZORVIK_VERSION "\n" + std::string(kLicenceNotice) + "\n"));
  EXPECT_EQ(version.err, "");
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with(onConsole("Usage: zorvik [GAMEDIR]\n"))) << help.out;
  EXPECT_NE(help.out.find("zrvtool run GAMEDIR"), std::string::npos) << help.out;
  EXPECT_EQ(help.err, "");
  EXPECT_TRUE(std::filesystem::is_empty(empty));

  // Anything else is a game directory, as ever.
  Finished more = runProgram({"--help", "me"}, empty);
  EXPECT_EQ(more.out, onConsole(std::string(kStartLine) + " Error nr.  76 \n"));
  EXPECT_TRUE(std::filesystem::is_empty(empty));

  // A game may be named so, and is then played.
  std::filesystem::copy(gameDirectory.substr(0, gameDirectory.size() - 1), empty + inRunsCase("--help"));
  Finished played = runProgram({"--help"}, empty);
  EXPECT_EQ(played.out, onConsole(std::string(kStartLine) + "ok.\n\n"));
  EXPECT_TRUE(std::filesystem::exists(empty + inRunsCase("--help") + kSeparator + "ZORVIK.LOG"));
}

TEST_F(ProgramTest, ExplanationFollowsTheErrorNumberWhenBothStreamsShareOneFile) {
  Finished run = runProgram({root + "nowhere"}, root, Streams::together);

  const std::string shown = onConsole(std::string(kStartLine) + " Error nr.  76 \n");
  EXPECT_TRUE(run.out.starts_with(shown)) << run.out;
  EXPECT_TRUE(run.out.ends_with(onConsole(" (error 76)\n"))) << run.out;
  EXPECT_EQ(run.out.find("zorvik: "), shown.size()) << run.out;
}

TEST_F(ProgramTest, OutputNobodyReadsStillEndsWithStatusZero) {
  Finished good = runProgram({gameDirectory}, root, Streams::unread);
  EXPECT_TRUE(good.exited);
  EXPECT_EQ(good.status, 0);
  EXPECT_TRUE(exists("ZORVIK.LOG"));

  Finished failed = runProgram({root + "nowhere"}, root, Streams::unread);  // writes to standard error too
  EXPECT_TRUE(failed.exited);
  EXPECT_EQ(failed.status, 0);
}

}  // namespace
}  // namespace zorvik::testing
