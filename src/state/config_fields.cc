#include "state/config_fields.h"

#include <algorithm>
#include <stdexcept>

namespace zorvik {

namespace {

constexpr std::string_view kPaysSupplies = "a negative cost pays the planet supplies for building";
constexpr std::string_view kPaysMoney = "a negative cost pays the planet money for building";
constexpr std::string_view kLowersHappiness = "a negative effect lowers happiness every turn";
constexpr std::string_view kHappinessCap = "happiness never rises past 100";
constexpr std::string_view kNoneAlready = "0 already permits none";
constexpr std::string_view kCountCap = "a count above 99 on a planet is a bad value to every turn, which saves 20 in its place";
constexpr std::string_view kNoLevelBelow = "no native level lies below 0";
constexpr std::string_view kLevelCap = "the natives' levels end at 9";
constexpr std::string_view kSwitch =
    "only 1 switches freighter cloaking on and 0 off; any other value is off and shows the players nothing after its "
    "label";

constexpr std::array<ConfigField, kConfigFieldCount> kFields{{
    {"stadiumCostSupplies", "Stadium cost supplies: ", &AddonConfig::stadiumCostSupplies, 0, 32767,
     kPaysSupplies, ""},
    {"stadiumCostMc", "Stadium cost mc: ", &AddonConfig::stadiumCostMc, 0, 32767,
     kPaysMoney, ""},
    {"stadiumEffect", "Stadium effect: ", &AddonConfig::stadiumEffect, 0, 100,
     kLowersHappiness, kHappinessCap},
    {"themeParkCostSupplies", "Theme park cost supplies: ", &AddonConfig::themeParkCostSupplies, 0, 32767,
     kPaysSupplies, ""},
    {"themeParkCostMc", "Theme park cost mc: ", &AddonConfig::themeParkCostMc, 0, 32767,
     kPaysMoney, ""},
    {"themeParkEffect", "Theme park effect: ", &AddonConfig::themeParkEffect, 0, 100,
     kLowersHappiness, kHappinessCap},
    {"miningResearchCostSupplies", "Mining research cost supplies: ", &AddonConfig::miningResearchCostSupplies, 0, 32767,
     kPaysSupplies, ""},
    {"miningResearchCostMc", "Mining research cost mc: ", &AddonConfig::miningResearchCostMc, 0, 32767,
     kPaysMoney, ""},
    {"miningResearchEffect", "Mining research effect: ", &AddonConfig::miningResearchEffect, 0, 100,
     "a negative effect lowers the mining rates every turn", "a mining rate never rises past 100"},
    {"maximumMiningResearch", "Maximum mining research: ", &AddonConfig::maximumMiningResearch, 0, 99,
     kNoneAlready, kCountCap},
    {"schoolCostSupplies", "School cost supplies: ", &AddonConfig::schoolCostSupplies, 0, 32767,
     kPaysSupplies, ""},
    {"schoolCostMc", "School cost mc: ", &AddonConfig::schoolCostMc, 0, 32767,
     kPaysMoney, ""},
    {"schoolEffect", "School effect: ", &AddonConfig::schoolEffect, 0, 9,
     kNoLevelBelow, kLevelCap},
    {"universityCostSupplies", "University cost supplies: ", &AddonConfig::universityCostSupplies, 0, 32767,
     kPaysSupplies, ""},
    {"universityCostMc", "University cost mc: ", &AddonConfig::universityCostMc, 0, 32767,
     kPaysMoney, ""},
    {"universityEffect", "University effect: ", &AddonConfig::universityEffect, 0, 9,
     kNoLevelBelow, kLevelCap},
    {"familyPlanningCostSupplies", "Family planning cost supplies: ", &AddonConfig::familyPlanningCostSupplies, 0, 32767,
     kPaysSupplies, ""},
    {"familyPlanningCostMc", "Family planning cost mc: ", &AddonConfig::familyPlanningCostMc, 0, 32767,
     kPaysMoney, ""},
    {"familyPlanningEffect", "Family planning effect: ", &AddonConfig::familyPlanningEffect, 0, 32767,
     "a negative effect shrinks the populations every turn", ""},
    {"maximumFamilyPlannings", "Maximum family plannings: ", &AddonConfig::maximumFamilyPlannings, 0, 99,
     kNoneAlready, kCountCap},
    {"roboticFactoryCostSupplies", "Robotic factory cost supplies: ", &AddonConfig::roboticFactoryCostSupplies, 0, 32767,
     kPaysSupplies, ""},
    {"roboticFactoryCostMc", "Robotic factory cost mc: ", &AddonConfig::roboticFactoryCostMc, 0, 32767,
     kPaysMoney, ""},
    {"roboticFactoryProduces", "Robotic factory produces: ", &AddonConfig::roboticFactoryProduces, 0, 32767,
     "a negative production takes supplies from the planet every turn", ""},
    {"birdmenCloakFreighters", "Birdmen cloak freighters: ", &AddonConfig::birdmenCloakFreighters, 0, 1,
     kSwitch, kSwitch},
    {"randomJumpHull", "Random jump: hull #", &AddonConfig::randomJumpHull, 0, 32767,
     "0 switches the random jump off, and a negative value does no more", ""},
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

bool boundedByHullFile(const ConfigField& field) { return field.member == &AddonConfig::randomJumpHull; }

FieldRange rangeOf(const ConfigField& field, std::optional<std::int32_t> hulls) {
  if (!boundedByHullFile(field)) return {field.lowest, field.highest};
  std::int32_t highest = std::clamp<std::int32_t>(hulls.value_or(0), 0, field.highest);
  return {field.lowest, static_cast<std::int16_t>(highest)};
}

std::optional<std::string> outOfRange(const ConfigField& field, std::int16_t value, std::optional<std::int32_t> hulls) {
  FieldRange range = rangeOf(field, hulls);
  if (value >= range.lowest && value <= range.highest) return std::nullopt;
  std::string why(value < range.lowest ? field.whyNotBelow : field.whyNotAbove);
  if (value > range.highest && boundedByHullFile(field)) {
    why = hulls ? "the HULLSPEC.DAT that a turn finds holds " + std::to_string(*hulls) + " hulls"
                : "a turn finds no HULLSPEC.DAT (neither in the game directory nor in the current directory), "
                  "so no ship's hull can be checked";
  }
  return "lies outside its sensible range " + std::to_string(range.lowest) + " ... " + std::to_string(range.highest) +
         ": " + why;
}

std::size_t offsetOf(const ConfigField& field) {
  AddonConfig config;
  auto start = reinterpret_cast<const unsigned char*>(&config);
  auto at = reinterpret_cast<const unsigned char*>(&(config.*field.member));
  return static_cast<std::size_t>(at - start);
}

}  // namespace zorvik
