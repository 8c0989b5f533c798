#include "state/building_registry.h"

#include <array>
#include <string_view>

#include "hostfiles/little_endian.h"

namespace zorvik {

namespace {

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

void loadBuildingFile(RunContext& run) {
  File file = run.game.open("ZORVIK.DAT");
  if (file.size() == kBuildingFileSize) {
    auto entries = readTable<kBuildingEntries>(file);
    for (int k = 1; k <= BuildingTable::kEntryCount; ++k) {
      run.buildings.entry(k) = loadedValue(run, entries[static_cast<std::size_t>(k - 1)], kBadBuildingValueNote);
    }
  }
  if (file.size() != kBuildingFileSize) run.journal.appendNote(" *BAD DATAFILE!* ");
  file.close();
}

// A missing or short ZORVIK2.DAT comes from an older installation: it starts
// afresh with every flag clear. A longer one is cut back to its 1000 bytes so
// that its flags survive and this run's changes can be saved.
void repairFactoryFile(RunContext& run) {
  File file = run.game.open("ZORVIK2.DAT");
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
  File file = run.game.open("ZORVIK2.DAT");
  auto entries = readTable<kFactoryEntries>(file);
  for (int p = 1; p <= FactoryTable::kEntryCount; ++p) {
    run.factories.entry(p) = loadedValue(run, entries[static_cast<std::size_t>(p - 1)], kBadFactoryValueNote);
  }
  file.close();
}

// Clamps the entries in memory as it writes them. A file of the wrong size is
// left alone, and this run's changes to its table are lost with a note.
template <std::size_t N, typename EntryOf>
void saveTable(RunContext& run, std::string_view name, EntryOf entryOf, std::int16_t replacementForLarge,
               std::string_view sizeNote) {
  constexpr std::int64_t kSize = static_cast<std::int64_t>(N) * 2;
  File file = run.game.open(name);
  if (file.size() == kSize) {
    std::array<Int16LE, N> entries;
    for (std::size_t k = 0; k < N; ++k) entries[k] = savedValue(entryOf(static_cast<int>(k) + 1), replacementForLarge);
    writeTable(file, entries);
  }
  if (file.size() != kSize) run.journal.appendNote(sizeNote);
  file.close();
}

}  // namespace

void loadBuildingTables(RunContext& run) {
  loadBuildingFile(run);
  repairFactoryFile(run);
  loadFactoryFile(run);
}

void saveBuildingTables(RunContext& run) {
  saveTable<kFactoryEntries>(
      run, "ZORVIK2.DAT", [&](int p) -> std::int16_t& { return run.factories.entry(p); }, kSavedForLargeFactoryFlag,
      " Error in saving(2)!");
  saveTable<kBuildingEntries>(
      run, "ZORVIK.DAT", [&](int k) -> std::int16_t& { return run.buildings.entry(k); }, kSavedForLargeBuildingCount,
      " Error in saving(1)!");
}

}  // namespace zorvik
