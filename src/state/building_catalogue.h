#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "state/addon_config.h"
#include "state/building_tables.h"

namespace zorvik {

// One building a player may order: its codes, the settings it is paid and
// acts by, and the words that the turn and the tools name it by.
struct BuildingSpec {
  std::string_view orderCode;
  std::string_view confirmationCode;  // what the order code becomes once built
  std::optional<BuildingKind> kind;   // none: the robotic factory, kept in FactoryTable
  std::string_view key;               // in JSON
  std::string_view name;              // in sentences
  std::string_view heading;           // as a table column
  std::string_view reportName;        // the status report's line, after " - " and any count
  Int16LE AddonConfig::*costSupplies;
  Int16LE AddonConfig::*costMc;
  Int16LE AddonConfig::*effect;
  Int16LE AddonConfig::*maximum;  // counted buildings; nullptr: one at most
  bool needsNatives;
  std::string_view constructedEnding;  // the construction message's planet line, after the number

  bool isCounted() const { return maximum != nullptr; }
};

inline constexpr int kOrderCount = 7;

// Every building, in the order in which a turn tests a planet's code for them.
const std::array<BuildingSpec, kOrderCount>& buildingOrders();
// The building counted under kind in BuildingTable.
const BuildingSpec& buildingOf(BuildingKind kind);
const BuildingSpec& roboticFactory();
// The six buildings that BuildingTable counts, in the order of its kinds.
const std::array<const BuildingSpec*, kBuildingKindCount>& countedBuildings();

}  // namespace zorvik
