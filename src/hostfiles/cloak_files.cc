#include "hostfiles/cloak_files.h"

#include <optional>
#include <stdexcept>
#include <string>

#include "hostfiles/little_endian.h"

namespace zorvik {

namespace {

constexpr std::size_t kFlagCount = kShipCount;

void checkShipIndex(int shipIndex, const char* what) {
  if (shipIndex < 1 || shipIndex > kShipCount) {
    throw std::out_of_range(std::string(what) + " has no entry " + std::to_string(shipIndex));
  }
}

}  // namespace

std::int16_t& CloakFlags::operator[](int shipIndex) {
  checkShipIndex(shipIndex, "the cloak flags");
  return entries_[static_cast<std::size_t>(shipIndex - 1)];
}

CloakFlags readCloakFlags(const Folder& game) {
  File file = game.open("SCD.HST");
  std::array<std::uint8_t, kFlagCount * 2> bytes{};
  file.read(0, bytes);
  file.close();
  auto stored = recordFromBytes<std::array<Int16LE, kFlagCount>>(bytes);
  CloakFlags flags;
  for (std::size_t i = 0; i < kFlagCount; ++i) flags.entries_[i] = stored[i];
  return flags;
}

void writeCloakFlags(const Folder& game, const CloakFlags& flags) {
  std::array<Int16LE, kFlagCount> stored;
  for (std::size_t i = 0; i < kFlagCount; ++i) stored[i] = flags.entries_[i];
  File file = game.open("SCD.HST");
  file.write(0, bytesOf(stored));
  file.close();
}

void markCloakedShip(const Folder& game, int shipIndex) {
  checkShipIndex(shipIndex, "CLOAKC.HST");
  if (std::optional<File> file = game.openExisting("CLOAKC.HST")) {
    file->write(std::int64_t{2} * (shipIndex - 1), bytesOf(Int16LE(1)));
    file->close();
    return;
  }
  // Other programs count the file's records by its size: a file that ended at
  // the mark would shift every shield level onto the wrong ship.
  std::array<Int16LE, kCloakMarkFileSize / 2> entries{};
  entries[static_cast<std::size_t>(shipIndex - 1)] = 1;
  File file = game.open("CLOAKC.HST");
  file.write(0, bytesOf(entries));
  file.close();
}

}  // namespace zorvik
