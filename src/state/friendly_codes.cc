#include "state/friendly_codes.h"

#include "state/building_catalogue.h"

namespace zorvik {

std::vector<std::string> codesActedOn(const AddonConfig& config) {
  std::vector<std::string> codes;
  for (const BuildingSpec& building : buildingOrders()) {
    // A maximum of 0 or less lets no planet build one: the order is never taken.
    if (building.isCounted() && config.*building.maximum <= 0) continue;
    codes.emplace_back(building.orderCode);
    codes.emplace_back(building.confirmationCode);
  }
  for (std::string_view code : {kStatusReportCode, kStatusReportAllCode, kConfigReportCode, kNoConfigReportCode}) {
    codes.emplace_back(code);
  }
  if (cloakingIsOn(config)) {
    codes.emplace_back(kCloakCode);
    codes.emplace_back(kCloakCodeLowerCase);
  }
  return codes;
}

}  // namespace zorvik
