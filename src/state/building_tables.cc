#include "state/building_tables.h"

#include <stdexcept>
#include <string>

namespace zorvik {

namespace {

std::size_t checkedSlot(int number, int count, const char* table) {
  if (number < 1 || number > count) {
    throw std::out_of_range(std::string(table) + " has no entry " + std::to_string(number));
  }
  return static_cast<std::size_t>(number - 1);
}

}  // namespace

std::size_t BuildingTable::slot(int number) { return checkedSlot(number, kEntryCount, "BuildingTable"); }

int BuildingTable::entryNumber(int recordIndex, BuildingKind kind) {
  if (recordIndex < 1 || recordIndex > kPlanetCount) {
    throw std::out_of_range("BuildingTable has no row " + std::to_string(recordIndex));
  }
  return (recordIndex - 1) * kBuildingKindCount + static_cast<int>(kind);
}

std::int16_t& BuildingTable::entry(int number) { return entries_[slot(number)]; }
std::int16_t BuildingTable::entry(int number) const { return entries_[slot(number)]; }

std::int16_t& BuildingTable::count(int recordIndex, BuildingKind kind) {
  return entry(entryNumber(recordIndex, kind));
}
std::int16_t BuildingTable::count(int recordIndex, BuildingKind kind) const {
  return entry(entryNumber(recordIndex, kind));
}

void BuildingTable::clearRow(int recordIndex) {
  for (int kind = 1; kind <= kBuildingKindCount; ++kind) count(recordIndex, static_cast<BuildingKind>(kind)) = 0;
}

std::int16_t FactoryTable::flag(int planetId) const {
  return hasEntry(planetId) ? entries_[static_cast<std::size_t>(planetId - 1)] : std::int16_t{0};
}

void FactoryTable::setFlag(int planetId, std::int16_t value) {
  if (hasEntry(planetId)) entries_[static_cast<std::size_t>(planetId - 1)] = value;
}

std::int16_t& FactoryTable::entry(int number) {
  return entries_[checkedSlot(number, kEntryCount, "FactoryTable")];
}

}  // namespace zorvik
