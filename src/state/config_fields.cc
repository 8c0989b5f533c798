#include "state/config_fields.h"

#include <stdexcept>

namespace zorvik {

namespace {

constexpr std::array<ConfigField, kConfigFieldCount> kFields{{
    {"stadiumCostSupplies", "Stadium cost supplies: ", &AddonConfig::stadiumCostSupplies},
    {"stadiumCostMc", "Stadium cost mc: ", &AddonConfig::stadiumCostMc},
    {"stadiumEffect", "Stadium effect: ", &AddonConfig::stadiumEffect},
    {"themeParkCostSupplies", "Theme park cost supplies: ", &AddonConfig::themeParkCostSupplies},
    {"themeParkCostMc", "Theme park cost mc: ", &AddonConfig::themeParkCostMc},
    {"themeParkEffect", "Theme park effect: ", &AddonConfig::themeParkEffect},
    {"miningResearchCostSupplies", "Mining research cost supplies: ", &AddonConfig::miningResearchCostSupplies},
    {"miningResearchCostMc", "Mining research cost mc: ", &AddonConfig::miningResearchCostMc},
    {"miningResearchEffect", "Mining research effect: ", &AddonConfig::miningResearchEffect},
    {"maximumMiningResearch", "Maximum mining research: ", &AddonConfig::maximumMiningResearch},
    {"schoolCostSupplies", "School cost supplies: ", &AddonConfig::schoolCostSupplies},
    {"schoolCostMc", "School cost mc: ", &AddonConfig::schoolCostMc},
    {"schoolEffect", "School effect: ", &AddonConfig::schoolEffect},
    {"universityCostSupplies", "University cost supplies: ", &AddonConfig::universityCostSupplies},
    {"universityCostMc", "University cost mc: ", &AddonConfig::universityCostMc},
    {"universityEffect", "University effect: ", &AddonConfig::universityEffect},
    {"familyPlanningCostSupplies", "Family planning cost supplies: ", &AddonConfig::familyPlanningCostSupplies},
    {"familyPlanningCostMc", "Family planning cost mc: ", &AddonConfig::familyPlanningCostMc},
    {"familyPlanningEffect", "Family planning effect: ", &AddonConfig::familyPlanningEffect},
    {"maximumFamilyPlannings", "Maximum family plannings: ", &AddonConfig::maximumFamilyPlannings},
    {"roboticFactoryCostSupplies", "Robotic factory cost supplies: ", &AddonConfig::roboticFactoryCostSupplies},
    {"roboticFactoryCostMc", "Robotic factory cost mc: ", &AddonConfig::roboticFactoryCostMc},
    {"roboticFactoryProduces", "Robotic factory produces: ", &AddonConfig::roboticFactoryProduces},
    {"birdmenCloakFreighters", "Birdmen cloak freighters: ", &AddonConfig::birdmenCloakFreighters},
    {"randomJumpHull", "Random jump: hull #", &AddonConfig::randomJumpHull},
}};

}  // namespace

const std::array<ConfigField, kConfigFieldCount>& configFields() { return kFields; }

const ConfigField* findConfigField(std::string_view name) {
  for (const ConfigField& field : kFields) {
    if (field.name == name) return &field;
  }
  return nullptr;
}

const ConfigField& configFieldOf(Int16LE AddonConfig::*member) {
  for (const ConfigField& field : kFields) {
    if (field.member == member) return field;
  }
  throw std::out_of_range("AddonConfig has a field without a name");
}

std::size_t offsetOf(const ConfigField& field) {
  AddonConfig config;
  auto start = reinterpret_cast<const unsigned char*>(&config);
  auto at = reinterpret_cast<const unsigned char*>(&(config.*field.member));
  return static_cast<std::size_t>(at - start);
}

}  // namespace zorvik
