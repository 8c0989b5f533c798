#include "buildings/building_construction.h"

#include <array>
#include <optional>

#include "buildings/planet_status_text.h"
#include "hostfiles/message_outbox.h"
#include "hostfiles/planet_file.h"
#include "hostfiles/wrapping_arithmetic.h"
#include "platform/byte_text.h"
#include "state/friendly_codes.h"

namespace zorvik {

namespace {

struct BuildingOrder {
  BuildingOrderCode codes;
  std::optional<BuildingKind> kind;     // none: the robotic factory
  Int16LE AddonConfig::*maximum;        // counted buildings; single ones need a count of 0
  bool needsNatives;
  Int16LE AddonConfig::*costSupplies;
  Int16LE AddonConfig::*costMc;
  std::string_view messageEnding;
};

constexpr std::array<BuildingOrder, 7> kOrders{{
    {kBuildingOrderCodes[0], BuildingKind::stadium, nullptr, false, &AddonConfig::stadiumCostSupplies,
     &AddonConfig::stadiumCostMc, " constructed a stadium."},
    {kBuildingOrderCodes[1], BuildingKind::themePark, nullptr, false, &AddonConfig::themeParkCostSupplies,
     &AddonConfig::themeParkCostMc, " constructed a theme park."},
    {kBuildingOrderCodes[2], BuildingKind::miningResearchCenter, &AddonConfig::maximumMiningResearch, false,
     &AddonConfig::miningResearchCostSupplies, &AddonConfig::miningResearchCostMc,
     " constructed a mining research."},
    {kBuildingOrderCodes[3], BuildingKind::nativeSchool, nullptr, true, &AddonConfig::schoolCostSupplies,
     &AddonConfig::schoolCostMc, " constructed a school."},
    {kBuildingOrderCodes[4], std::nullopt, nullptr, false, &AddonConfig::roboticFactoryCostSupplies,
     &AddonConfig::roboticFactoryCostMc, " constructed a robotic factory."},
    {kBuildingOrderCodes[5], BuildingKind::nativeUniversity, nullptr, true, &AddonConfig::universityCostSupplies,
     &AddonConfig::universityCostMc, " constructed an university."},
    {kBuildingOrderCodes[6], BuildingKind::familyPlanningCenter, &AddonConfig::maximumFamilyPlannings, false,
     &AddonConfig::familyPlanningCostSupplies, &AddonConfig::familyPlanningCostMc,
     " constructed a\rfamily planning center."},
}};

bool mayTake(const RunContext& run, const BuildingOrder& order, int recordIndex, const PlanetRecord& planet) {
  if (!order.kind) {
    // A planetId without a factory table entry cannot record a factory, so
    // it cannot be sold one.
    return FactoryTable::hasEntry(planet.planetId) && run.factories.flag(planet.planetId) == 0;
  }
  if (order.needsNatives && !(planet.natives > 0)) return false;
  std::int16_t count = run.buildings.count(recordIndex, *order.kind);
  if (order.maximum != nullptr) return count < run.config.*order.maximum;
  return count == 0;
}

bool canPay(const RunContext& run, const BuildingOrder& order, const PlanetRecord& planet) {
  std::int32_t supplies = (run.config.*order.costSupplies).get();
  std::int32_t mc = (run.config.*order.costMc).get();
  return supplies <= planet.supplies && mc <= planet.mc;
}

void construct(RunContext& run, const BuildingOrder& order, int recordIndex, PlanetRecord& planet) {
  planet.supplies = subtract32(planet.supplies, (run.config.*order.costSupplies).get());
  planet.mc = subtract32(planet.mc, (run.config.*order.costMc).get());
  if (order.kind) {
    std::int16_t& count = run.buildings.count(recordIndex, *order.kind);
    count = order.maximum != nullptr ? add16(count, 1) : std::int16_t{1};
  }
  std::string text = planetStatusOpening(planet.planetId);
  appendText(text, order.messageEnding);
  appendText(text, "\r\r");
  planet.friendlyCode.set(order.codes.confirmation);
  run.journal.countAction();
  sendPlayerMessage(run.outbox, planet.owner, "ps", planet.planetId, text);
  if (!order.kind) run.factories.setFlag(planet.planetId, 1);
}

}  // namespace

void constructBuildings(RunContext& run) {
  forEachPlanet(run.game, PlanetWriteBack::everyRecord, [&](int recordIndex, PlanetRecord& planet) {
    if (!planet.isOwned()) return;
    for (const BuildingOrder& order : kOrders) {
      if (!planet.friendlyCode.is(order.codes.order)) continue;
      if (mayTake(run, order, recordIndex, planet) && canPay(run, order, planet)) {
        construct(run, order, recordIndex, planet);
      }
      // Confirmation codes are no orders: at most one order per planet.
      return;
    }
  });
}

}  // namespace zorvik
