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

// Raises std::out_of_range: an index outside its table is a program error.
[[noreturn]] void failNoEntry(const char* table, const char* what, int number);

// Building counters: entry (recordIndex - 1) * 6 + kind, numbered 1 … 3000.
// Keyed by the position of the planet's record in PDATA.HST.
class BuildingTable {
 public:
  static constexpr int kEntryCount = kPlanetCount * kBuildingKindCount;

  // Entries are numbered from 1; an index outside 1 … 3000 is a program error.
  // The accessors are small and checked; a turn calls them tens of thousands
  // of times.
  std::int16_t& entry(int number) { return entries_[slot(number)]; }
  std::int16_t entry(int number) const { return entries_[slot(number)]; }

  std::int16_t& count(int recordIndex, BuildingKind kind) { return entry(entryNumber(recordIndex, kind)); }
  std::int16_t count(int recordIndex, BuildingKind kind) const { return entry(entryNumber(recordIndex, kind)); }
  void clearRow(int recordIndex);
  void clear() { entries_.fill(0); }

 private:
  static std::size_t slot(int number) {
    if (number < 1 || number > kEntryCount) failNoEntry("BuildingTable", "entry", number);
    return static_cast<std::size_t>(number - 1);
  }
  static int entryNumber(int recordIndex, BuildingKind kind) {
    if (recordIndex < 1 || recordIndex > kPlanetCount) failNoEntry("BuildingTable", "row", recordIndex);
    return (recordIndex - 1) * kBuildingKindCount + static_cast<int>(kind);
  }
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
  std::int16_t& entry(int number) {
    if (!hasEntry(number)) failNoEntry("FactoryTable", "entry", number);
    return entries_[static_cast<std::size_t>(number - 1)];
  }

 private:
  std::array<std::int16_t, kEntryCount> entries_{};
};

// ZORVIK.DAT and ZORVIK2.DAT hold their tables' entries and nothing else.
inline constexpr std::int64_t kBuildingFileSize = std::int64_t{BuildingTable::kEntryCount} * 2;
inline constexpr std::int64_t kFactoryFileSize = std::int64_t{FactoryTable::kEntryCount} * 2;

}  // namespace zorvik
