#include "gamefiles/state_contents.h"

#include <algorithm>
#include <array>

#include "hostfiles/little_endian.h"
#include "state/configuration_file.h"

namespace zorvik::tools {

namespace {

// Entry k (from 1) of a table file, 0 where the file ends.
std::int16_t entryAt(std::span<const std::uint8_t> bytes, int k) {
  std::array<std::uint8_t, 2> raw{};
  auto offset = static_cast<std::size_t>(2 * (k - 1));
  for (std::size_t b = 0; b < 2 && offset + b < bytes.size(); ++b) raw[b] = bytes[offset + b];
  return recordFromBytes<Int16LE>(raw);
}

template <std::size_t N>
std::array<std::uint8_t, N> firstBytes(std::span<const std::uint8_t> bytes) {
  std::array<std::uint8_t, N> first{};
  std::copy_n(bytes.begin(), std::min(bytes.size(), N), first.begin());
  return first;
}

}  // namespace

ConfigContents configFromBytes(std::span<const std::uint8_t> bytes) {
  auto size = static_cast<std::int64_t>(bytes.size());
  if (size < kConfigurationFileSize) {
    return {upgradeFromOldLayout(firstBytes<kOldConfigurationSize>(bytes)), ConfigLayout::old};
  }
  AddonConfig config = recordFromBytes<AddonConfig>(firstBytes<sizeof(AddonConfig)>(bytes));
  return {config, size == kConfigurationFileSize ? ConfigLayout::current : ConfigLayout::longer};
}

BuildingTable buildingTableFromBytes(std::span<const std::uint8_t> bytes) {
  BuildingTable table;
  for (int k = 1; k <= BuildingTable::kEntryCount; ++k) table.entry(k) = entryAt(bytes, k);
  return table;
}

FactoryTable factoryTableFromBytes(std::span<const std::uint8_t> bytes) {
  FactoryTable table;
  for (int p = 1; p <= FactoryTable::kEntryCount; ++p) table.entry(p) = entryAt(bytes, p);
  return table;
}

}  // namespace zorvik::tools
