#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <span>

#include "state/run_context.h"

namespace zorvik {

inline constexpr std::int64_t kConfigurationFileSize = sizeof(AddonConfig);
// The older layout: the same fields less the five that came later.
inline constexpr std::size_t kOldConfigurationSize = 40;

// The fixed values that an upgrade gives the five fields the older layout lacks.
inline constexpr std::int16_t kUpgradedMaximumMiningResearch = 5;
inline constexpr std::int16_t kUpgradedMaximumFamilyPlannings = 1;
inline constexpr std::int16_t kUpgradedRoboticFactoryCostSupplies = 1500;
inline constexpr std::int16_t kUpgradedRoboticFactoryCostMc = 1500;
inline constexpr std::int16_t kUpgradedRoboticFactoryProduces = 100;

// The console line of a ZORVIK.CFG that is not 50 bytes long: the opening,
// the size as a signed decimal (" 60") and the closing.
inline constexpr std::string_view kWrongSizeOpening = " WRONG SIZE (";
inline constexpr std::string_view kWrongSizeClosing = ") !";
std::string wrongSizeLine(std::int64_t size);

// The configuration that the older layout's bytes stand for, with the values
// above in the five fields that it lacks.
AddonConfig upgradeFromOldLayout(std::span<const std::uint8_t, kOldConfigurationSize> old);

// Fills run.config from ZORVIK.CFG, first bringing a missing or older 40-byte
// file up to the 50-byte layout. A file of any other size is used as far as it
// goes, with a console warning.
void readConfiguration(RunContext& run);

}  // namespace zorvik
