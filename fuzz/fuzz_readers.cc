// The readers of zrvtool on a game directory made from the input (the same
// input as fuzz_turn's, see turn_input.h): config, buildings, messages (all
// and one player's), log (all and the last few) and the rows of check.
//
// Properties: each either gives its facts or fails with the tool's own
// failure, which names a file (never another exception, a crash or a
// sanitizer finding); the facts print as text and as JSON that reads back;
// nothing in either directory changes.
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "commands/check/preflight_check.h"
#include "commands/shell/report_output.h"
#include "commands/show/show_buildings.h"
#include "commands/show/show_config.h"
#include "commands/show/show_log.h"
#include "commands/show/show_messages.h"
#include "fuzz_place.h"
#include "gamefiles/game_reader.h"
#include "gamefiles/tool_failure.h"
#include "platform/run_failure.h"

namespace zorvik::fuzz {
namespace {

using tools::GameReader;
using tools::Json;

struct Reader {
  const char* name;
  std::function<Json(GameReader& game, GameReader& current)> facts;
  void (*print)(const Json& facts, std::ostream& out);
};

// The log is written as it is read, text and JSON alike: its facts are the
// JSON it wrote, which must read back.
Json streamedLog(GameReader& game, std::optional<std::int64_t> last) {
  std::ostringstream text;
  tools::writeLog(game, last, /*json=*/false, text);
  std::ostringstream json;
  tools::writeLog(game, last, /*json=*/true, json);
  Json facts = Json::parse(json.str(), nullptr, false);
  require(!facts.is_discarded(), "log wrote JSON that does not read back");
  return facts;
}

void printNothing(const Json&, std::ostream&) {}

const Reader kReaders[] = {
    {"config", [](GameReader& game, GameReader& current) { return tools::configFacts(game, current); }, tools::printConfig},
    {"buildings", [](GameReader& game, GameReader&) { return tools::buildingFacts(game); }, tools::printBuildings},
    {"messages", [](GameReader& game, GameReader&) { return tools::messageFacts(game, std::nullopt); },
     tools::printMessages},
    {"messages --player 3", [](GameReader& game, GameReader&) { return tools::messageFacts(game, 3); },
     tools::printMessages},
    {"log", [](GameReader& game, GameReader&) { return streamedLog(game, std::nullopt); }, printNothing},
    {"log --last 2", [](GameReader& game, GameReader&) { return streamedLog(game, 2); }, printNothing},
    // The rows of check; its verdict comes from a dry run of the turn, which
    // fuzz_turn covers, so here a turn that completed stands in for it.
    {"check",
     [](GameReader& game, GameReader& current) {
       const Json completed = {{"completed", true}, {"commitRefused", nullptr}, {"failureNumber", nullptr}, {"diagnostics", Json::array()}};
       return tools::checkFacts(game, current, completed, game.directory());
     },
     tools::printCheck},
};

// Whether a failure's words name a file or directory of the game by its
// path: the directory, then at least a letter of an entry, or the directory
// itself before a colon.
bool namesAFile(const std::string& said, const FuzzPlace& place) {
  for (const std::string& directory : {place.game, place.current}) {
    for (std::size_t at = said.find(directory); at != std::string::npos; at = said.find(directory, at + 1)) {
      std::size_t after = at + directory.size();
      if (after < said.size() && said[after] != ' ' && said[after] != ':') return true;
    }
    std::string bare = directory.substr(0, directory.size() - 1);
    if (said.find(bare + ":") != std::string::npos) return true;
  }
  return false;
}

void checkReader(const Reader& reader, const FuzzPlace& place) {
  std::string command = reader.name;
  ConfinedSystemCalls calls(place);
  GameReader game(calls, place.game);
  GameReader current(calls, place.current);
  Json facts;
  try {
    facts = reader.facts(game, current);
  } catch (const tools::ToolFailure& failure) {
    std::string said = failure.what();
    require(namesAFile(said, place), command + " failed without naming the file: " + said);
    return;
  } catch (const RunFailure& failure) {
    // The journal and state readers that the tools share with a turn.
    require(failure.number() != 0, command + " failed with number 0");
    require(namesAFile(failure.what(), place), command + " failed without naming the file: " + failure.what());
    return;
  } catch (const std::exception& fault) {
    require(false, command + " threw " + fault.what());
  }
  std::ostringstream text;
  reader.print(facts, text);
  std::ostringstream json;
  tools::writeJson(facts, json);
  Json again = Json::parse(json.str(), nullptr, false);
  require(!again.is_discarded(), command + " wrote JSON that does not read back");
  require(again == facts, command + " wrote JSON that reads back as other facts");
  require(calls.firstEscape().empty(), command + " changed " + calls.firstEscape());
}

}  // namespace
}  // namespace zorvik::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zorvik::fuzz::prepareTurnTargets();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zorvik::fuzz;
  const FuzzPlace& place = placeForInput();
  writeGame(place, decodeTurnInput({data, size}, place.current));
  zorvik::testing::DirectoryBytes before = snapshot(place);
  for (const Reader& reader : kReaders) checkReader(reader, place);
  require(snapshot(place) == before, "a reader changed a file of the game");
  return 0;
}
