#include "state/building_catalogue.h"

namespace zorvik {

namespace {

using C = AddonConfig;

constexpr std::array<BuildingSpec, kOrderCount> kOrders{{
    {"bst", "cst", BuildingKind::stadium, "stadium", "stadium", "stadium", "Stadium", &C::stadiumCostSupplies,
     &C::stadiumCostMc, &C::stadiumEffect, nullptr, false, " constructed a stadium."},
    {"btp", "ctp", BuildingKind::themePark, "themePark", "theme park", "theme park", "Theme park",
     &C::themeParkCostSupplies, &C::themeParkCostMc, &C::themeParkEffect, nullptr, false,
     " constructed a theme park."},
    {"bmr", "cmr", BuildingKind::miningResearchCenter, "miningResearchCenter", "mining research center", "mining",
     "Mining research center", &C::miningResearchCostSupplies, &C::miningResearchCostMc, &C::miningResearchEffect,
     &C::maximumMiningResearch, false, " constructed a mining research."},
    {"bns", "cns", BuildingKind::nativeSchool, "nativeSchool", "native school", "school", "Native school",
     &C::schoolCostSupplies, &C::schoolCostMc, &C::schoolEffect, nullptr, true, " constructed a school."},
    {"brf", "crf", std::nullopt, "roboticFactory", "robotic factory", "factory", "Robotic factory",
     &C::roboticFactoryCostSupplies, &C::roboticFactoryCostMc, &C::roboticFactoryProduces, nullptr, false,
     " constructed a robotic factory."},
    {"bnu", "cnu", BuildingKind::nativeUniversity, "nativeUniversity", "native university", "university",
     "Native university", &C::universityCostSupplies, &C::universityCostMc, &C::universityEffect, nullptr, true,
     " constructed an university."},
    {"bfp", "cfp", BuildingKind::familyPlanningCenter, "familyPlanningCenter", "family planning center", "family",
     "Family planning center", &C::familyPlanningCostSupplies, &C::familyPlanningCostMc, &C::familyPlanningEffect,
     &C::maximumFamilyPlannings, false, " constructed a\rfamily planning center."},
}};

}  // namespace

const std::array<BuildingSpec, kOrderCount>& buildingOrders() { return kOrders; }

const BuildingSpec& buildingOf(BuildingKind kind) {
  for (const BuildingSpec& building : kOrders) {
    if (building.kind == kind) return building;
  }
  failNoEntry("building catalogue", "kind", static_cast<int>(kind));
}

const BuildingSpec& roboticFactory() {
  for (const BuildingSpec& building : kOrders) {
    if (!building.kind) return building;
  }
  failNoEntry("building catalogue", "robotic factory", 0);
}

const std::array<const BuildingSpec*, kBuildingKindCount>& countedBuildings() {
  static const std::array<const BuildingSpec*, kBuildingKindCount> kCounted = [] {
    std::array<const BuildingSpec*, kBuildingKindCount> counted{};
    for (int kind = 1; kind <= kBuildingKindCount; ++kind) {
      counted[static_cast<std::size_t>(kind - 1)] = &buildingOf(static_cast<BuildingKind>(kind));
    }
    return counted;
  }();
  return kCounted;
}

}  // namespace zorvik
