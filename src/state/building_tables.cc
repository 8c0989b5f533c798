/*
 * Gives the tables their failure, clearing and lookup paths: a bad building row throws, while
 * factory flags quietly absorb a planet without an entry.
 */
#include "state/building_tables.h"

#include <stdexcept>
#include <string>

namespace zorvik {

void failNoEntry(const char* table, const char* what, int number) {
  throw std::out_of_range(std::string(table) + " has no " + what + " " + std::to_string(number));
}

void BuildingTable::clearRow(int recordIndex) {
  // Record 2, for example, has entries 7 to 12 cleared.
  for (int kind = 1; kind <= kBuildingKindCount; ++kind) count(recordIndex, static_cast<BuildingKind>(kind)) = 0;
}

std::int16_t FactoryTable::flag(int planetId) const {
  return hasEntry(planetId) ? entries_[static_cast<std::size_t>(planetId - 1)] : std::int16_t{0};
}

void FactoryTable::setFlag(int planetId, std::int16_t value) {
  if (hasEntry(planetId)) entries_[static_cast<std::size_t>(planetId - 1)] = value;
}

}  // namespace zorvik
