// The command tail as each platform hands it over: POSIX arguments joined
// again, and the raw text after the program's name of a Windows command line.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/command_tail.h"
#include "run/game_directory.h"

namespace zorvik::testing {
namespace {

TEST(CommandTailTest, PosixArgumentsAreJoinedBySingleBlanks) {
  const char* none[] = {"zorvik"};
  const char* one[] = {"zorvik", "/games/one"};
  const char* split[] = {"zorvik", "/games/my", "big", "game"};
  const char* blanks[] = {"zorvik", " /a ", " b"};
  EXPECT_EQ(joinedArguments(1, none), "");
  EXPECT_EQ(joinedArguments(2, one), "/games/one");
  EXPECT_EQ(joinedArguments(4, split), "/games/my big game");
  EXPECT_EQ(joinedArguments(3, blanks), " /a   b");
}

TEST(CommandTailTest, WindowsTailIsAllThatFollowsTheProgramsName) {
  const std::vector<std::pair<std::wstring, std::wstring>> cases = {
      {L"zorvik.exe", L""},
      {L"", L""},
      {L"zorvik.exe  c:\\games\\one  ", L"  c:\\games\\one  "},
      {L"C:\\ZORVIK\\ZORVIK.EXE C:\\GAMES\\ONE\\", L" C:\\GAMES\\ONE\\"},
      {L"\"C:\\Program Files\\Zorvik\\zorvik.exe\" C:\\MY GAME", L" C:\\MY GAME"},
      {L"\"C:\\Program Files\\Zorvik\\zorvik.exe\"", L""},
      {L"\"C:\\Program Files\\Zorvik\\zorvik.exe\"C:\\ONE", L"C:\\ONE"},
      {L"zorvik \"c:\\my game\"", L" \"c:\\my game\""},
      {L"zorvik\tc:\\one", L"\tc:\\one"},
      {L"\"zorvik.exe c:\\one", L""},  // a name whose quote never closes takes it all
  };
  for (const auto& [commandLine, tail] : cases) {
    EXPECT_EQ(afterProgramName(commandLine), tail) << std::string(commandLine.begin(), commandLine.end());
  }
}

TEST(CommandTailTest, OnlyOnePairOfQuotesAroundTheWholeTailIsDropped) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {" \"c:\\my game\" ", "c:\\my game"},
      {"\"  c:\\games\\one  \"", "  c:\\games\\one  "},
      {" \"C:\\GAMES\\ONE\\\"", "C:\\GAMES\\ONE\\"},
      {"\"\"", ""},
      {"  c:\\games\\one  ", "  c:\\games\\one  "},
      {" \"c:\\a\" \"b\"", " \"c:\\a\" \"b\""},
      {" c:\\my\"game", " c:\\my\"game"},
      {" \"c:\\one", " \"c:\\one"},
      {" \"", " \""},
      {"", ""},
  };
  for (const auto& [tail, unwrapped] : cases) {
    EXPECT_EQ(withoutWrappingQuotes(tail), unwrapped) << "tail [" << tail << "]";
  }
}

TEST(CommandTailTest, WindowsCommandLinesGiveTheRulesGameDirectory) {
  // The Windows command tail, after its conversion to the code page (here
  // plain ASCII), as the run forms its game directory from it.
  auto gameDirectoryOf = [](std::wstring_view commandLine) {
    std::wstring_view wide = afterProgramName(commandLine);
    std::string tail(wide.begin(), wide.end());
    return formGameDirectory(withoutWrappingQuotes(tail), kDosPaths);
  };
  EXPECT_EQ(gameDirectoryOf(L"zorvik.exe  c:\\games\\one  "), "C:\\GAMES\\ONE\\");
  EXPECT_EQ(gameDirectoryOf(L"zorvik.exe C:\\GAMES\\ONE\\"), "C:\\GAMES\\ONE\\");
  EXPECT_EQ(gameDirectoryOf(L"zorvik.exe"), "");
  EXPECT_EQ(gameDirectoryOf(L"\"C:\\Program Files\\zorvik.exe\" \"c:\\my  games\\one\""), "C:\\MY  GAMES\\ONE\\");
  EXPECT_EQ(gameDirectoryOf(L"zorvik.exe c:\\my  games\\one"), "C:\\MY  GAMES\\ONE\\");
  EXPECT_EQ(gameDirectoryOf(L"zorvik.exe c:\\my\"game"), "C:\\MY\"GAME\\");  // the quote stays: a malformed name
}

}  // namespace
}  // namespace zorvik::testing
