#include "state/friendly_codes.h"

namespace zorvik {

std::vector<std::string_view> codesActedOn(const AddonConfig& config) {
  std::vector<std::string_view> codes;
  for (const BuildingOrderCode& building : kBuildingOrderCodes) codes.push_back(building.order);
  for (const BuildingOrderCode& building : kBuildingOrderCodes) codes.push_back(building.confirmation);
  codes.insert(codes.end(), {kPlanetReportCode, kAllPlanetsReportCode, kConfigReportCode, kNoConfigReportCode});
  if (config.birdmenCloakFreighters == 1) codes.insert(codes.end(), kCloakCodes.begin(), kCloakCodes.end());
  return codes;
}

}  // namespace zorvik
