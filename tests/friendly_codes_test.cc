#include "state/friendly_codes.h"

#include <gtest/gtest.h>

#include <set>

#include "state/building_catalogue.h"

namespace zorvik {
namespace {

using Codes = std::vector<std::string>;

TEST(FriendlyCodesTest, ActedOnFollowsTheConfiguration) {
  AddonConfig config;
  config.maximumMiningResearch = 5;
  config.maximumFamilyPlannings = 1;
  EXPECT_EQ(codesActedOn(config), (Codes{"bst", "cst", "btp", "ctp", "bmr", "cmr", "bns", "cns", "brf", "crf", "bnu",
                                         "cnu", "bfp", "cfp", "sts", "STS", "con", "noc"}));

  // Only exactly 1 switches cloaking on; a maximum of 0 lets no planet build.
  config.birdmenCloakFreighters = 1;
  config.maximumMiningResearch = 0;
  config.maximumFamilyPlannings = -1;
  EXPECT_EQ(codesActedOn(config), (Codes{"bst", "cst", "btp", "ctp", "bns", "cns", "brf", "crf", "bnu", "cnu", "sts",
                                         "STS", "con", "noc", "CLK", "clk"}));
  config.birdmenCloakFreighters = 2;
  EXPECT_EQ(codesActedOn(config).back(), "noc");
}

TEST(FriendlyCodesTest, NoConfirmationIsAnOrderAndNoCodeIsTwice) {
  std::set<std::string_view> orders;
  std::set<std::string_view> all;
  for (const BuildingSpec& building : buildingOrders()) orders.insert(building.orderCode);
  for (const BuildingSpec& building : buildingOrders()) {
    EXPECT_EQ(orders.count(building.confirmationCode), 0u) << building.confirmationCode;
    EXPECT_EQ(building.confirmationCode, "c" + std::string(building.orderCode.substr(1)));
    all.insert(building.orderCode);
    all.insert(building.confirmationCode);
  }
  for (std::string_view code : {kStatusReportCode, kStatusReportAllCode, kConfigReportCode, kNoConfigReportCode,
                                kCloakCode, kCloakCodeLowerCase}) {
    EXPECT_TRUE(all.insert(code).second) << code;
  }
  for (int kind = 1; kind <= kBuildingKindCount; ++kind) {
    EXPECT_EQ(buildingOf(static_cast<BuildingKind>(kind)).kind, static_cast<BuildingKind>(kind));
  }
  EXPECT_FALSE(roboticFactory().kind.has_value());
}

}  // namespace
}  // namespace zorvik
