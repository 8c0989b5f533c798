#pragma once

#include <cstdint>
#include <span>

#include "state/addon_config.h"
#include "state/building_tables.h"

namespace zorvik::tools {

// What a turn makes of ZORVIK.CFG.
enum class ConfigLayout {
  current,  // 50 bytes
  old,      // fewer: the older layout, which a turn upgrades first
  longer,   // more: a turn warns and uses the first 50 bytes
};

struct ConfigContents {
  AddonConfig config;  // the values a turn uses
  ConfigLayout layout = ConfigLayout::current;
};

ConfigContents configFromBytes(std::span<const std::uint8_t> bytes);

// The entries the file holds, zeros where it ends early; a longer file's
// further bytes are not entries.
BuildingTable buildingTableFromBytes(std::span<const std::uint8_t> bytes);
FactoryTable factoryTableFromBytes(std::span<const std::uint8_t> bytes);

}  // namespace zorvik::tools
