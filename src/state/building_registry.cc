#include "state/building_registry.h"

#include <array>
#include <string_view>

#include "hostfiles/little_endian.h"

namespace zorvik {

namespace {

constexpr std::int16_t kLargestValidCount = 99;
constexpr std::int16_t kSavedForLargeBuildingCount = 20;
constexpr std::int16_t kSavedForLargeFactoryFlag = 5;

// A table file holds N little-endian entries from byte 0, nothing else.
template <std::size_t N>
std::array<Int16LE, N> readTable(File& file) {
  std::array<std::uint8_t, N * 2> bytes{};
  file.read(0, bytes);
  return recordFromBytes<std::array<Int16LE, N>>(bytes);
}

template <std::size_t N>
void writeTable(File& file, const std::array<Int16LE, N>& entries) {
  file.write(0, bytesOf(entries));
}

// A value above 99 is noted once per entry and kept for this run; a negative
// one quietly becomes 0.
std::int16_t loadedValue(RunContext& run, std::int16_t value, std::string_view note) {
  if (value > kLargestValidCount) run.journal.appendNote(note);
  return value < 0 ? std::int16_t{0} : value;
}

std::int16_t savedValue(std::int16_t& value, std::int16_t replacementForLarge) {
  if (value > kLargestValidCount) value = replacementForLarge;
  if (value < 0) value = 0;
  return value;
}

constexpr std::size_t kBuildingEntries = BuildingTable::kEntryCount;
constexpr std::size_t kFactoryEntries = FactoryTable::kEntryCount;
constexpr std::int64_t kBuildingFileSize = kBuildingEntries * 2;
constexpr std::int64_t kFactoryFileSize = kFactoryEntries * 2;

void loadBuildingFile(RunContext& run) {
  File file = run.files.open(run.gameDirectory, "ZORVIK.DAT");
  if (file.size() == kBuildingFileSize) {
    auto entries = readTable<kBuildingEntries>(file);
    for (int k = 1; k <= BuildingTable::kEntryCount; ++k) {
      run.buildings.entry(k) = loadedValue(run, entries[static_cast<std::size_t>(k - 1)], " *BAD VALUE IN ZORVIK.DAT* ");
    }
  }
  if (file.size() != kBuildingFileSize) run.journal.appendNote(" *BAD DATAFILE!* ");
  file.close();
}

// A missing or short ZORVIK2.DAT comes from an older installation: it starts
// afresh with every flag clear. A longer one is cut back to its 1000 bytes so
// that its flags survive and this run's changes can be saved.
void repairFactoryFile(RunContext& run) {
  File file = run.files.open(run.gameDirectory, "ZORVIK2.DAT");
  std::int64_t size = file.size();
  if (size > kFactoryFileSize) {
    file.cutTo(kFactoryFileSize);
  } else if (size < kFactoryFileSize) {
    run.console.print("UPDATING");
    writeTable(file, std::array<Int16LE, kFactoryEntries>{});
  }
  file.close();
}

void loadFactoryFile(RunContext& run) {
  File file = run.files.open(run.gameDirectory, "ZORVIK2.DAT");
  auto entries = readTable<kFactoryEntries>(file);
  for (int p = 1; p <= FactoryTable::kEntryCount; ++p) {
    run.factories.entry(p) = loadedValue(run, entries[static_cast<std::size_t>(p - 1)], " *BAD VALUE IN ZORVIK2.DAT* ");
  }
  file.close();
}

void saveFactoryFile(RunContext& run) {
  File file = run.files.open(run.gameDirectory, "ZORVIK2.DAT");
  if (file.size() == kFactoryFileSize) {
    std::array<Int16LE, kFactoryEntries> entries;
    for (int p = 1; p <= FactoryTable::kEntryCount; ++p) {
      entries[static_cast<std::size_t>(p - 1)] = savedValue(run.factories.entry(p), kSavedForLargeFactoryFlag);
    }
    writeTable(file, entries);
  }
  if (file.size() != kFactoryFileSize) run.journal.appendNote(" Error in saving(2)!");
  file.close();
}

void saveBuildingFile(RunContext& run) {
  File file = run.files.open(run.gameDirectory, "ZORVIK.DAT");
  if (file.size() == kBuildingFileSize) {
    std::array<Int16LE, kBuildingEntries> entries;
    for (int k = 1; k <= BuildingTable::kEntryCount; ++k) {
      entries[static_cast<std::size_t>(k - 1)] = savedValue(run.buildings.entry(k), kSavedForLargeBuildingCount);
    }
    writeTable(file, entries);
  }
  if (file.size() != kBuildingFileSize) run.journal.appendNote(" Error in saving(1)!");
  file.close();
}

}  // namespace

void loadBuildingTables(RunContext& run) {
  loadBuildingFile(run);
  repairFactoryFile(run);
  loadFactoryFile(run);
}

void saveBuildingTables(RunContext& run) {
  saveFactoryFile(run);
  saveBuildingFile(run);
}

}  // namespace zorvik
