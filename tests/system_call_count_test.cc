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
  // Each file is opened once, at its first use, and read once, whole (a
  // file that is missing or empty is not read); it stays open to the
  // commit, which writes each run of changed bytes once and syncs the file.
  // For the journal, a small file changed is read once more, whole; of a
  // larger one, each range the commit overwrites.
  const std::map<std::string, Traffic> expected = {
      {"ZORVIK.DAT", {1, 2, 1}},
      {"ZORVIK.CFG", {1, 1, 0}},
      {"ZORVIK2.DAT", {1, 2, 1}},
      // one write: the records of the order and of the effects are one run
      {"PDATA.HST", {1, 2, 1}},
      // four messages into a new outbox, nothing read: the texts in one
      // write; the index's entries, then its count (one sync: all of it lies
      // in the first unit the disk writes whole)
      {"MESSPNT.TMP", {1, 0, 2}},
      {"MESS.TMP", {1, 0, 1}},
      // the two changed records, two writes; the journal keeps each
      {"SHIP.HST", {1, 3, 2}},
      {"SCD.HST", {1, 0, 1}},
      {"CLOAKC.HST", {1, 0, 1}},
      {"SHIPXY.HST", {1, 1, 1}},
      {"HULLSPEC.DAT", {1, 1, 0}},
      {"ZORVIK.LOG", {1, 0, 1}},  // new: nothing to read, then the entry
      // written once, whole, before the commit's first byte: the files the
      // turn creates (the outbox's two, the log, the cloak files) with the
      // rest; kept open under its final name
      {"ZORVIK.JN~", {1, 0, 1}},
      {"ZORVIK.JNL", {0, 0, 0}},  // the look for a journal to recover
  };
  EXPECT_EQ(traffic, expected);
  EXPECT_EQ(others[Operation::list], 1) << "the game directory, once, for the files a new game lacks";
  EXPECT_EQ(others[Operation::lock], 1);
  EXPECT_EQ(others[Operation::truncate], 0);
  // One sync for each of the ten files the commit writes, one for the
  // journal; the game directory for the journal's name, at the commit (the
  // outbox and the log are new), after its removal.
  EXPECT_EQ(others[Operation::sync], 11);
  EXPECT_EQ(others[Operation::syncDirectory], 3);
  EXPECT_EQ(others[Operation::modificationTime], 0);
}

}  // namespace
}  // namespace zorvik::testing
