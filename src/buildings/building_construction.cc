#include "buildings/building_construction.h"

#include "buildings/planet_status_text.h"
#include "hostfiles/message_outbox.h"
#include "hostfiles/planet_file.h"
#include "hostfiles/wrapping_arithmetic.h"
#include "platform/byte_text.h"
#include "state/building_catalogue.h"

namespace zorvik {

namespace {

bool mayTake(const RunContext& run, const BuildingSpec& order, int recordIndex, const PlanetRecord& planet) {
  if (!order.kind) {
    // A planetId without a factory table entry cannot record a factory, so
    // it cannot be sold one.
    return FactoryTable::hasEntry(planet.planetId) && run.factories.flag(planet.planetId) == 0;
  }
  if (order.needsNatives && !(planet.natives > 0)) return false;
  std::int16_t count = run.buildings.count(recordIndex, *order.kind);
  if (order.isCounted()) return count < run.config.*order.maximum;
  return count == 0;
}

bool canPay(const RunContext& run, const BuildingSpec& order, const PlanetRecord& planet) {
  std::int32_t supplies = (run.config.*order.costSupplies).get();
  std::int32_t mc = (run.config.*order.costMc).get();
  return supplies <= planet.supplies && mc <= planet.mc;
}

void construct(RunContext& run, const BuildingSpec& order, int recordIndex, PlanetRecord& planet) {
  planet.supplies = subtract32(planet.supplies, (run.config.*order.costSupplies).get());
  planet.mc = subtract32(planet.mc, (run.config.*order.costMc).get());
  if (order.kind) {
    std::int16_t& count = run.buildings.count(recordIndex, *order.kind);
    count = order.isCounted() ? add16(count, 1) : std::int16_t{1};
  }
  std::string text = constructionText(planet.planetId, order);
  planet.friendlyCode.set(order.confirmationCode);
  run.journal.countAction();
  sendPlayerMessage(run.outbox, planet.owner, "ps", planet.planetId, text);
  if (!order.kind) run.factories.setFlag(planet.planetId, 1);
}

}  // namespace

std::string constructionText(std::int16_t planetId, const BuildingSpec& building) {
  std::string text = planetStatusOpening(planetId);
  appendText(text, building.constructedEnding);
  appendText(text, "\r\r");
  return text;
}

void constructBuildings(RunContext& run) {
  forEachPlanet(run.game, PlanetWriteBack::everyRecord, [&](int recordIndex, PlanetRecord& planet) {
    if (!planet.isOwned()) return;
    for (const BuildingSpec& order : buildingOrders()) {
      if (!planet.friendlyCode.is(order.orderCode)) continue;
      if (mayTake(run, order, recordIndex, planet) && canPay(run, order, planet)) {
        construct(run, order, recordIndex, planet);
      }
      // Confirmation codes are no orders: at most one order per planet.
      return;
    }
  });
}

}  // namespace zorvik
