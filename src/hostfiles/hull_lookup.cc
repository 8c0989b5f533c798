#include "hostfiles/hull_lookup.h"

#include <array>

namespace zorvik {

namespace {

// Reads into record; returns the size of the file read.
std::int64_t readFrom(File& file, std::int16_t hullNumber, HullRecord& record) {
  // 64-bit offset: hull numbers of 548 and more reach past 32767 bytes.
  std::int64_t offset = std::int64_t{sizeof(HullRecord)} * (hullNumber - 1);
  std::array<std::uint8_t, sizeof(HullRecord)> bytes{};
  file.read(offset, bytes);
  record = recordFromBytes<HullRecord>(bytes);
  return file.size();
}

}  // namespace

HullLookup readHullRecord(const Folder& game, const Folder& current, std::int16_t hullNumber, HullRecord& record) {
  if (hullNumber < 1) return {HullSource::none, false};

  File gameCopy = game.open("HULLSPEC.DAT");
  std::int64_t size = readFrom(gameCopy, hullNumber, record);
  gameCopy.close();
  if (size >= kSmallestGameHullCopy) return {HullSource::gameDirectory, false};

  game.remove(std::string(gameCopy.name()));
  File fallback = current.open("HULLSPEC.DAT");
  bool tooShort = readFrom(fallback, hullNumber, record) < kSmallestFallbackHullCopy;
  fallback.close();
  return {HullSource::currentDirectory, tooShort};
}

}  // namespace zorvik
