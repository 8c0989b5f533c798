#pragma once

#include <array>
#include <cstdint>

#include "hostfiles/game_limits.h"

namespace zorvik {

// The six kinds of building counted per planet record.
enum class BuildingKind {
  stadium = 1,
  themePark = 2,
  miningResearchCenter = 3,
  nativeSchool = 4,
  nativeUniversity = 5,
  familyPlanningCenter = 6,
};
inline constexpr int kBuildingKindCount = 6;

// Building counters: entry (recordIndex - 1) * 6 + kind, numbered 1 … 3000.
// Keyed by the position of the planet's record in PDATA.HST.
class BuildingTable {
 public:
  static constexpr int kEntryCount = kPlanetCount * kBuildingKindCount;

  // Entries are numbered from 1; an index outside 1 … 3000 is a program error.
  std::int16_t& entry(int number);
  std::int16_t entry(int number) const;

  std::int16_t& count(int recordIndex, BuildingKind kind);
  std::int16_t count(int recordIndex, BuildingKind kind) const;
  void clearRow(int recordIndex);
  void clear() { entries_.fill(0); }

 private:
  static std::size_t slot(int number);
  static int entryNumber(int recordIndex, BuildingKind kind);
  std::array<std::int16_t, kEntryCount> entries_{};
};

// Robotic factory flags, entry p for the planet whose planetId is p. A planetId
// outside 1 … 500 has no entry: it reads 0 and writes go nowhere.
class FactoryTable {
 public:
  static constexpr int kEntryCount = kPlanetCount;

  static bool hasEntry(int planetId) { return planetId >= 1 && planetId <= kEntryCount; }
  std::int16_t flag(int planetId) const;
  void setFlag(int planetId, std::int16_t value);
  void clear() { entries_.fill(0); }

  // The raw entries 1 … 500, for loading and saving.
  std::int16_t& entry(int number);

 private:
  std::array<std::int16_t, kEntryCount> entries_{};
};

}  // namespace zorvik
