#include "commands/setup/starter_config.h"

#include "state/configuration_file.h"

namespace zorvik::tools {

AddonConfig starterConfig() {
  AddonConfig config;
  // Happiness: a stadium is the cheap step, a theme park the dear one.
  config.stadiumCostSupplies = 200;
  config.stadiumCostMc = 400;
  config.stadiumEffect = 3;
  config.themeParkCostSupplies = 300;
  config.themeParkCostMc = 800;
  config.themeParkEffect = 5;
  // Mining: each center raises every rate by one a turn, up to five centers
  // (the maxima are those a turn gives an older configuration).
  config.miningResearchCostSupplies = 400;
  config.miningResearchCostMc = 600;
  config.miningResearchEffect = 1;
  config.maximumMiningResearch = kUpgradedMaximumMiningResearch;
  // Natives: a school lifts the native level to 3, a university on top of it to 5.
  config.schoolCostSupplies = 200;
  config.schoolCostMc = 500;
  config.schoolEffect = 3;
  config.universityCostSupplies = 500;
  config.universityCostMc = 1200;
  config.universityEffect = 5;
  // Population: one center on a planet, 500 more colonists (and natives) a turn.
  config.familyPlanningCostSupplies = 600;
  config.familyPlanningCostMc = 900;
  config.familyPlanningEffect = 500;
  config.maximumFamilyPlannings = kUpgradedMaximumFamilyPlannings;
  // The values a turn gives a configuration of the older layout.
  config.roboticFactoryCostSupplies = kUpgradedRoboticFactoryCostSupplies;
  config.roboticFactoryCostMc = kUpgradedRoboticFactoryCostMc;
  config.roboticFactoryProduces = kUpgradedRoboticFactoryProduces;
  config.birdmenCloakFreighters = 0;
  config.randomJumpHull = 0;
  return config;
}

}  // namespace zorvik::tools
