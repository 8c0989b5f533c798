#include "state/configuration_file.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <string>

#include "hostfiles/little_endian.h"
#include "platform/byte_text.h"

namespace zorvik {

// The older layout lacks five fields; it keeps the others in the same order,
// so it falls apart into three runs of bytes.
AddonConfig upgradeFromOldLayout(std::span<const std::uint8_t, kOldConfigurationSize> old) {
  std::array<std::uint8_t, sizeof(AddonConfig)> bytes{};
  std::memcpy(&bytes[offsetof(AddonConfig, stadiumCostSupplies)], &old[0], 18);
  std::memcpy(&bytes[offsetof(AddonConfig, schoolCostSupplies)], &old[18], 18);
  std::memcpy(&bytes[offsetof(AddonConfig, birdmenCloakFreighters)], &old[36], 4);
  AddonConfig config = recordFromBytes<AddonConfig>(bytes);
  config.maximumMiningResearch = kUpgradedMaximumMiningResearch;
  config.maximumFamilyPlannings = kUpgradedMaximumFamilyPlannings;
  config.roboticFactoryCostSupplies = kUpgradedRoboticFactoryCostSupplies;
  config.roboticFactoryCostMc = kUpgradedRoboticFactoryCostMc;
  config.roboticFactoryProduces = kUpgradedRoboticFactoryProduces;
  return config;
}

std::string wrongSizeLine(std::int64_t size) {
  return std::string(kWrongSizeOpening) + signedDecimal(size) + std::string(kWrongSizeClosing);
}

void readConfiguration(RunContext& run) {
  File file = run.game.open("ZORVIK.CFG");
  if (file.size() < kConfigurationFileSize) {
    std::array<std::uint8_t, kOldConfigurationSize> old{};
    file.read(0, old);
    file.write(0, bytesOf(upgradeFromOldLayout(old)));
  }
  file.close();

  File current = run.game.open("ZORVIK.CFG");
  std::int64_t size = current.size();
  if (size != kConfigurationFileSize) {
    run.console.print(kWrongSizeOpening);
    run.console.print(signedDecimal(size));
    run.console.print(kWrongSizeClosing);
    run.console.endLine();
  }
  std::array<std::uint8_t, sizeof(AddonConfig)> bytes{};
  current.read(0, bytes);
  run.config = recordFromBytes<AddonConfig>(bytes);
  current.close();
}

}  // namespace zorvik
