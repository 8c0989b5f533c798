// zrvsetup and zrvtool as programs: what a host's shell sees of them.
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <filesystem>

#include "support/foundation_helpers.h"
#include "support/game_test.h"

namespace zorvik::testing {
namespace {

struct Finished {
  int status = -1;
  std::string out;
  std::string err;
};

class ToolProgramTest : public GameTest {
 protected:
  // Runs program with arguments in directory; its streams go to files, so
  // that neither can fill up while the other is read.
  Finished run(const std::string& program, const std::vector<std::string>& arguments, const std::string& directory) {
    std::string out = root + "stdout";
    std::string err = root + "stderr";
    pid_t child = ::fork();
    if (child == 0) {
      if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr)) ::_exit(126);
      if (::chdir(directory.c_str()) != 0) ::_exit(126);
      std::vector<std::string> copies{program};
      copies.insert(copies.end(), arguments.begin(), arguments.end());
      std::vector<char*> argv;
      for (std::string& argument : copies) argv.push_back(argument.data());
      argv.push_back(nullptr);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    Finished finished{WIFEXITED(status) ? WEXITSTATUS(status) : -1, textOfBytes(gamekit::readBytes(out)),
                      textOfBytes(gamekit::readBytes(err))};
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return finished;
  }
};

TEST_F(ToolProgramTest, ExitStatusesReachTheShell) {
  Finished version = run(ZRVSETUP_BINARY, {"--version"}, root);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("zrvsetup (Zorvik) ") + ZORVIK_VERSION + "\n");

  Finished usage = run(ZRVTOOL_BINARY, {}, root);
  EXPECT_EQ(usage.status, 2);
  EXPECT_NE(usage.err.find("usage: zrvtool COMMAND [OPTIONS] [DIR]"), std::string::npos) << usage.err;

  Finished missing = run(ZRVTOOL_BINARY, {"messages", root + "nowhere"}, root);
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "zrvtool: " + root + "nowhere: no such directory\n");
  EXPECT_EQ(missing.out, "");
}

TEST_F(ToolProgramTest, HelpIsHelpAndNeverADirectory) {
  for (const char* program : {ZRVSETUP_BINARY, ZRVTOOL_BINARY}) {
    Finished help = run(program, {"--help"}, currentDirectory);
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage:"), std::string::npos) << help.out;
  }
  Finished sample = run(ZRVTOOL_BINARY, {"sample", "--help"}, currentDirectory);
  EXPECT_EQ(sample.status, 0);
  EXPECT_TRUE(namesIn(currentDirectory).empty());
}

TEST_F(ToolProgramTest, SampleGameIsSetUpAndPlayedByThePrograms) {
  std::string sample = root + "sample";
  EXPECT_EQ(run(ZRVTOOL_BINARY, {"sample", sample}, root).status, 0);
  EXPECT_EQ(run(ZRVSETUP_BINARY, {sample}, root).status, 0);
  EXPECT_EQ(run(ZRVTOOL_BINARY, {"check", sample}, root).status, 0);
  Finished turn = run(ZORVIK_BINARY, {sample}, root);
  EXPECT_EQ(turn.out, "\n Executing Zorvik!  Parity check: ok.\n\n");

  Finished buildings = run(ZRVTOOL_BINARY, {"buildings", "--json", sample}, root);
  EXPECT_EQ(buildings.status, 0);
  auto facts = nlohmann::json::parse(buildings.out);
  // The stadium, mining research center, university, school and family
  // planning center that the sample's orders pay for.
  EXPECT_EQ(facts["planets"].size(), 5u) << buildings.out;
  EXPECT_EQ(facts["warnings"].size(), 0u) << buildings.out;
}

}  // namespace
}  // namespace zorvik::testing
