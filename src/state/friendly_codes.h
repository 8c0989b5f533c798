#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "state/addon_config.h"

namespace zorvik {

// The friendly codes a turn reads, besides the building orders and their
// confirmations (building_catalogue.h). Codes are compared byte for byte.
inline constexpr std::string_view kStatusReportCode = "sts";      // on a planet: report this planet
inline constexpr std::string_view kStatusReportAllCode = "STS";   // on a planet: report all the player's planets
inline constexpr std::string_view kConfigReportCode = "con";      // on a planet: send the player the configuration
inline constexpr std::string_view kNoConfigReportCode = "noc";    // on a planet: refuse it, whatever else says con
inline constexpr std::string_view kCloakCode = "CLK";             // on a ship of the cloaking player
inline constexpr std::string_view kCloakCodeLowerCase = "clk";

// The one player whose freighters may cloak.
inline constexpr int kCloakingPlayer = 3;

// Whether a turn with config runs freighter cloaking, and the random jump.
inline bool cloakingIsOn(const AddonConfig& config) { return config.birdmenCloakFreighters == 1; }
inline bool randomJumpIsOn(const AddonConfig& config) { return config.randomJumpHull > 0; }

// The codes a turn with config acts on or writes, in a stable order: each
// building order that a planet may carry out, followed by its confirmation;
// sts, STS, con, noc; CLK and clk when freighter cloaking is on.
std::vector<std::string> codesActedOn(const AddonConfig& config);

}  // namespace zorvik
