#pragma once

#include <cstddef>

#include "hostfiles/little_endian.h"

namespace zorvik {

// The add-on's rules, exactly as ZORVIK.CFG stores them: 25 little-endian
// signed 16-bit fields, no header. Every value is used as stored.
struct AddonConfig {
  Int16LE stadiumCostSupplies;         ///< 0
  Int16LE stadiumCostMc;               ///< 2
  Int16LE stadiumEffect;               ///< 4
  Int16LE themeParkCostSupplies;       ///< 6
  Int16LE themeParkCostMc;             ///< 8
  Int16LE themeParkEffect;             ///< 10
  Int16LE miningResearchCostSupplies;  ///< 12
  Int16LE miningResearchCostMc;        ///< 14
  Int16LE miningResearchEffect;        ///< 16
  Int16LE maximumMiningResearch;       ///< 18: not in the old layout
  Int16LE schoolCostSupplies;          ///< 20
  Int16LE schoolCostMc;                ///< 22
  Int16LE schoolEffect;                ///< 24
  Int16LE universityCostSupplies;      ///< 26
  Int16LE universityCostMc;            ///< 28
  Int16LE universityEffect;            ///< 30
  Int16LE familyPlanningCostSupplies;  ///< 32
  Int16LE familyPlanningCostMc;        ///< 34
  Int16LE familyPlanningEffect;        ///< 36
  Int16LE maximumFamilyPlannings;      ///< 38: not in the old layout
  Int16LE roboticFactoryCostSupplies;  ///< 40: not in the old layout
  Int16LE roboticFactoryCostMc;        ///< 42: not in the old layout
  Int16LE roboticFactoryProduces;      ///< 44: not in the old layout
  Int16LE birdmenCloakFreighters;      ///< 46: freighter cloaking runs only when exactly 1
  Int16LE randomJumpHull;              ///< 48: the random jump runs only when above 0
};
static_assert(sizeof(AddonConfig) == 50);
static_assert(offsetof(AddonConfig, schoolCostSupplies) == 20);
static_assert(offsetof(AddonConfig, birdmenCloakFreighters) == 46);

}  // namespace zorvik
