#include "ships/freighter_cloaking.h"

#include "hostfiles/cloak_files.h"
#include "hostfiles/message_outbox.h"
#include "hostfiles/ship_file.h"
#include "platform/byte_text.h"
#include "ships/candidate_hull.h"
#include "state/friendly_codes.h"

namespace zorvik {

namespace {

constexpr std::int16_t kBirdmen = kCloakingPlayer;

bool isCandidate(const ShipRecord& ship) {
  bool birdmenFreighter = ship.owner == kBirdmen && ship.orderCode != kCloakOrder;
  bool fit = ship.freighterTestC == 0 && ship.freighterTestA == 0 && ship.fuel > 0 &&
             ship.cloakLevel <= kCloakLevel && ship.freighterTestB == 0;
  bool ordered = ship.friendlyCode.is(kCloakCode) || ship.friendlyCode.is(kCloakCodeLowerCase);
  return birdmenFreighter && fit && ordered;
}

bool hullIsFreighter(const HullRecord& hull) {
  return hull.hullFreighterTestA == 0 && hull.hullFreighterTestB == 0 && hull.hullFreighterTestC == 0;
}

void startCloaking(RunContext& run, ShipRecord& ship, std::int16_t& flag) {
  ship.cloakLevel = kCloakLevel;
  ship.orderCode = kCloakOrder;
  run.journal.countAction();
  flag = 1;
  sendPlayerMessage(run.outbox, ship.owner, "s0", ship.shipId, std::string(kCloakingHeading) + kCR + kCR);
}

}  // namespace

void cloakFreighters(RunContext& run) {
  CloakFlags flags = readCloakFlags(run.game);
  forEachShip(run.game, [&](int shipIndex, ShipRecord& ship) {
    std::int16_t& flag = flags[shipIndex];
    if (isCandidate(ship)) {
      // Looked up before the flag is seen: its notes come from every candidate.
      lookUpCandidateHull(run, ship);
      if (flag == 0 && hullIsFreighter(run.hullRecord)) startCloaking(run, ship, flag);
    }
    // A flag lasts only while the ship holds the order at a level of 10 or less.
    if (flag == 1 && ship.orderCode != kCloakOrder) flag = 0;
    if (ship.cloakLevel > kCloakLevel) flag = 0;
    if (flag != 1 || ship.orderCode != kCloakOrder) return ShipWriteBack::skip;
    run.journal.countAction();
    markCloakedShip(run.game, shipIndex);
    return ShipWriteBack::write;
  });
  writeCloakFlags(run.game, flags);
}

}  // namespace zorvik
