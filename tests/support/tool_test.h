#pragma once

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "commands/shell/tool_services.h"
#include "support/game_test.h"

namespace zorvik::testing {

// What one call of a tool gave: its status and its two streams.
struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;

  nlohmann::ordered_json json() const { return nlohmann::ordered_json::parse(out); }
};

// A game directory as GameTest makes it, with the tools run on it through the
// same platform doubles: relative paths go into the test's current directory.
class ToolTest : public GameTest {
 protected:
  ToolRun zrvsetup(const std::vector<std::string>& arguments);
  ToolRun zrvtool(const std::vector<std::string>& arguments);

  // The game directory without its final separator, as a host types it.
  std::string dir() const { return gameDirectory.substr(0, gameDirectory.size() - 1); }
  // text with every occurrence of the game directory shown as "GAME/".
  std::string withoutRoot(std::string text) const;
};

}  // namespace zorvik::testing
