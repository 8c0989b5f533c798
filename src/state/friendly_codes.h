#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "state/addon_config.h"

namespace zorvik {

// The friendly codes that a turn reads, in one place: the phases compare
// against these, and the tools tell the host about them.

// A building order and the code that replaces it once the building is paid,
// in the order in which a turn tries them.
struct BuildingOrderCode {
  std::string_view order;
  std::string_view confirmation;
};
inline constexpr std::array<BuildingOrderCode, 7> kBuildingOrderCodes{{
    {"bst", "cst"},
    {"btp", "ctp"},
    {"bmr", "cmr"},
    {"bns", "cns"},
    {"brf", "crf"},
    {"bnu", "cnu"},
    {"bfp", "cfp"},
}};

inline constexpr std::string_view kPlanetReportCode = "sts";      // a report on this planet
inline constexpr std::string_view kAllPlanetsReportCode = "STS";  // reports on all of the owner's planets
inline constexpr std::string_view kConfigReportCode = "con";      // the add-on's configuration
inline constexpr std::string_view kNoConfigReportCode = "noc";    // none, whatever another planet asks
inline constexpr std::array<std::string_view, 2> kCloakCodes{"CLK", "clk"};

// The codes that a turn with this configuration acts on, each once, in a
// stable order: the building orders and their confirmations, the reports,
// and the cloak codes where freighter cloaking is on.
std::vector<std::string_view> codesActedOn(const AddonConfig& config);

}  // namespace zorvik
