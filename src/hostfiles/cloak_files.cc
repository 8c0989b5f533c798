#include "hostfiles/cloak_files.h"

#include <stdexcept>
#include <string>

#include "hostfiles/little_endian.h"

namespace zorvik {

namespace {

constexpr std::size_t kFlagCount = CloakFlags::kEntryCount;

std::int64_t markOffset(int shipIndex) {
  if (shipIndex < 1 || shipIndex > CloakFlags::kEntryCount) {
    throw std::out_of_range("CLOAKC.HST has no mark " + std::to_string(shipIndex));
  }
  return std::int64_t{2} * (shipIndex - 1);
}

}  // namespace

std::int16_t& CloakFlags::operator[](int shipIndex) {
  if (shipIndex < 1 || shipIndex > kEntryCount) {
    throw std::out_of_range("no cloak flag " + std::to_string(shipIndex));
  }
  return entries_[static_cast<std::size_t>(shipIndex - 1)];
}

CloakFlags readCloakFlags(RunContext& run) {
  File file = run.files.open(run.gameDirectory, "SCD.HST");
  std::array<std::uint8_t, kFlagCount * 2> bytes{};
  file.read(0, bytes);
  file.close();
  auto stored = recordFromBytes<std::array<Int16LE, kFlagCount>>(bytes);
  CloakFlags flags;
  for (std::size_t i = 0; i < kFlagCount; ++i) flags.entries_[i] = stored[i];
  return flags;
}

void writeCloakFlags(RunContext& run, const CloakFlags& flags) {
  std::array<Int16LE, kFlagCount> stored;
  for (std::size_t i = 0; i < kFlagCount; ++i) stored[i] = flags.entries_[i];
  File file = run.files.open(run.gameDirectory, "SCD.HST");
  file.write(0, bytesOf(stored));
  file.close();
}

void markCloakedShip(RunContext& run, int shipIndex) {
  File file = run.files.open(run.gameDirectory, "CLOAKC.HST");
  file.write(markOffset(shipIndex), bytesOf(Int16LE(1)));
  file.close();
}

}  // namespace zorvik
