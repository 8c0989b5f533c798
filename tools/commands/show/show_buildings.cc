#include "commands/show/show_buildings.h"

#include <algorithm>
#include <array>
#include <set>

#include "gamefiles/counted.h"
#include "gamefiles/host_records.h"
#include "gamefiles/state_contents.h"
#include "gamefiles/tool_failure.h"
#include "hostfiles/game_limits.h"
#include "state/building_catalogue.h"
#include "state/building_registry.h"

namespace zorvik::tools {

namespace {

std::string outsideRange(std::int16_t value, int savedForLarge) {
  std::string text = std::to_string(value) + " is outside 0 ... " + std::to_string(kLargestValidCount) + "; the next turn ";
  return text + (value < 0 ? "takes it as 0" : "notes it in the log and saves " + std::to_string(savedForLarge) +
                                                   " in its place");
}

// The building file must be there; what it holds is shown whatever its size.
BuildingTable loadBuildings(GameReader& game, Json& warnings) {
  GameReader::Found file = game.require("ZORVIK.DAT", "the game is not set up for Zorvik; run zrvsetup");
  Bytes bytes = game.read(file, 0, kBuildingFileSize);
  if (file.size != kBuildingFileSize) {
    warnings.push_back(file.entry + ": " + counted(file.size, "byte") + ", not " +
                       std::to_string(kBuildingFileSize) + ": the next turn stops at its " +
                       "parity check" + (file.size < 2 ? "" : " and moves it aside as a backup"));
  }
  return buildingTableFromBytes(bytes);
}

FactoryTable loadFactories(GameReader& game, Json& warnings) {
  std::optional<GameReader::Found> file = game.find("ZORVIK2.DAT");
  if (!file) {
    warnings.push_back("ZORVIK2.DAT: missing; the next turn creates it with no robotic factory");
    return {};
  }
  if (file->kind != EntryKind::file) throw ToolFailure(file->path + ": not a regular file");
  if (file->size < kFactoryFileSize) {
    warnings.push_back(file->entry + ": " + counted(file->size, "byte") +
                       ", not 1000: the next turn writes it afresh, forgetting every robotic factory");
  } else if (file->size > kFactoryFileSize) {
    warnings.push_back(file->entry + ": " + counted(file->size, "byte") +
                       ", not 1000: the next turn cuts it back to its first 1000");
  }
  return factoryTableFromBytes(game.read(*file, 0, kFactoryFileSize));
}

}  // namespace

Json buildingFacts(GameReader& game) {
  std::vector<PlanetRecord> planets = readPlanets(game);
  Json warnings = Json::array();
  BuildingTable buildings = loadBuildings(game, warnings);
  FactoryTable factories = loadFactories(game, warnings);

  Json rows = Json::array();
  Json totals = Json::object();
  for (const BuildingSpec* column : countedBuildings()) totals[column->key] = 0;
  std::set<int> carriedIds;
  for (int i = 1; i <= kPlanetCount; ++i) {
    const PlanetRecord& planet = planets[static_cast<std::size_t>(i - 1)];
    carriedIds.insert(planet.planetId);
    Json row = {{"record", i}, {"planetId", planet.planetId.get()}, {"owner", planet.owner.get()}};
    bool hasAnything = false;
    for (const BuildingSpec* column : countedBuildings()) {
      std::int16_t count = buildings.count(i, *column->kind);
      row[column->key] = count;
      // A turn takes a negative count as none.
      totals[column->key] = totals[column->key].get<int>() + std::max<int>(count, 0);
      hasAnything = hasAnything || count != 0;
      if (count < 0 || count > kLargestValidCount) {
        warnings.push_back(planetName(i, planet) + ": " + std::string(column->name) + " count " + outsideRange(count, kSavedForLargeBuildingCount));
      }
    }
    std::int16_t factory = factories.flag(planet.planetId);
    row[roboticFactory().key] = factory;
    hasAnything = hasAnything || factory != 0;
    if (!hasAnything) continue;
    if (!planet.isOwned()) {
      warnings.push_back(planetName(i, planet) + " has no owner: the next turn removes its buildings and its robotic factory");
    }
    rows.push_back(row);
  }
  int factoryCount = 0;
  for (int p = 1; p <= FactoryTable::kEntryCount; ++p) {
    std::int16_t flag = factories.flag(p);
    if (flag > 0) ++factoryCount;
    if (flag < 0 || flag > kLargestValidCount) warnings.push_back("planet " + std::to_string(p) + ": robotic factory flag " + outsideRange(flag, kSavedForLargeFactoryFlag));
    if (flag != 0 && carriedIds.count(p) == 0) {
      warnings.push_back("planet " + std::to_string(p) + ": a robotic factory flag, but no planet record has that planet id");
    }
  }
  totals[roboticFactory().key] = factoryCount;
  return {{"planets", rows}, {"totals", totals}, {"warnings", warnings}};
}

void printBuildings(const Json& facts, std::ostream& out) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> heading{"record", "planet", "owner"};
  for (const BuildingSpec* column : countedBuildings()) heading.emplace_back(column->heading);
  heading.emplace_back(roboticFactory().heading);
  rows.push_back(heading);
  auto cells = [&](const Json& counts, std::vector<std::string> row) {
    for (const BuildingSpec* column : countedBuildings()) row.push_back(std::to_string(counts[column->key].get<int>()));
    row.push_back(std::to_string(counts[roboticFactory().key].get<int>()));
    return row;
  };
  for (const Json& planet : facts["planets"]) {
    rows.push_back(cells(planet, {std::to_string(planet["record"].get<int>()), std::to_string(planet["planetId"].get<int>()),
                                  std::to_string(planet["owner"].get<int>())}));
  }
  rows.push_back(cells(facts["totals"], {"total", "", ""}));
  if (facts["planets"].empty()) out << "No planet has a building or a robotic factory.\n";
  out << formatTable(rows, "rrrrrrrrrr");
  out << "(mining: mining research centers; family: family planning centers; factory: robotic factory)\n";
  for (const Json& warning : facts["warnings"]) out << "warning: " << warning.get<std::string>() << "\n";
}

}  // namespace zorvik::tools
