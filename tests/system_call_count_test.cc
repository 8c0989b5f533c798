// The file traffic of one turn of a fixed game, call by call, through the
// recording double: a pass that went back to a read or a write per record,
// a status call before an open, or a listing per look-up shows here.
#include <map>
#include <tuple>

#include "support/game_test.h"
#include "support/ship_orders.h"

namespace zorvik::testing {
namespace {

struct Traffic {
  int opens = 0;
  int reads = 0;
  int writes = 0;
  bool operator==(const Traffic&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Traffic& traffic) {
  return out << "{" << traffic.opens << " opens, " << traffic.reads << " reads, " << traffic.writes << " writes}";
}

class SystemCallCountTest : public GameTest {};

TEST_F(SystemCallCountTest, TurnOfAFixedGameMakesExactlyTheCallsItNeeds) {
  game.config.birdmenCloakFreighters = 1;
  game.config.randomJumpHull = 5;
  placeStadiumOrder();
  game.planet(13).owner = 4;
  game.planet(13).friendlyCode.set("STS");
  placeCloakingFreighter(game.ship(7), 2);
  placeJumpingShip(game.ship(9), 6, 5);
  game.writeAll();
  random.draws = {0.25, 0.75};

  runTurn();

  std::map<std::string, Traffic> traffic;
  std::map<Operation, int> others;
  for (const auto& call : system.calls()) {
    std::string name = call.path.substr(call.path.find_last_of(kSeparator) + 1);
    switch (call.operation) {
      case Operation::open: traffic[name].opens += call.error == 0 ? 1 : 0; break;
      case Operation::read: ++traffic[name].reads; break;
      case Operation::write: ++traffic[name].writes; break;
      default: ++others[call.operation];
    }
  }
  // Every file changed is opened once more at the end to be synced. For the
  // journal, a small file changed is read once more, whole; of a larger one,
  // each range before it is first overwritten.
  const std::map<std::string, Traffic> expected = {
      // parity check, loading, saving; loading and the journal's copy
      {"ZORVIK.DAT", {4, 2, 1}},
      {"ZORVIK.CFG", {2, 1, 0}},  // read twice as it was, once with a size
      {"ZORVIK2.DAT", {4, 2, 1}},
      // one read per pass (configuration report, reset, construction, two
      // for the status reports, effects), one write per writing pass
      {"PDATA.HST", {7, 7, 2}},
      // four messages (construction, the report on the new stadium, cloaking,
      // jump), count and entry written for each; only the first reads the
      // count, as the run knows the index from then on
      {"MESSPNT.TMP", {5, 1, 8}},
      {"MESS.TMP", {5, 0, 4}},
      // a pass each for cloaking and jump, one write of the changed records
      // (and for the journal, the one record of each)
      {"SHIP.HST", {3, 4, 2}},
      {"SCD.HST", {3, 1, 1}},
      {"CLOAKC.HST", {2, 0, 1}},
      {"SHIPXY.HST", {2, 1, 1}},
      {"HULLSPEC.DAT", {1, 1, 0}},
      {"ZORVIK.LOG", {2, 1, 1}},  // its last bytes (none: it is new), then the entry
      // opened once and kept open under its final name: the header with
      // the entries for the first change, then the new
      // entries and the header for each of the nine files changed next and
      // for the second ship, and the same for each file's first write after
      // a batch, announced in one batch with the files settled with it (four)
      {"ZORVIK.JN~", {1, 0, 39}},
      {"ZORVIK.JNL", {0, 0, 0}},  // the look for a journal to recover
  };
  EXPECT_EQ(traffic, expected);
  EXPECT_EQ(others[Operation::list], 1) << "the game directory, once, for the files a new game lacks";
  EXPECT_EQ(others[Operation::lock], 1);
  EXPECT_EQ(others[Operation::truncate], 0);
  EXPECT_EQ(others[Operation::modificationTime], 0);
}

}  // namespace
}  // namespace zorvik::testing
