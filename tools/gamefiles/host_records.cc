#include "gamefiles/host_records.h"

#include <algorithm>
#include <cstring>

#include "gamefiles/counted.h"
#include "gamefiles/tool_failure.h"
#include "hostfiles/planet_file.h"
#include "hostfiles/ship_file.h"

namespace zorvik::tools {

namespace {

// The records behind the two leading bytes; zeros where the bytes end.
template <typename File, typename Record>
std::vector<Record> recordsFrom(const Bytes& bytes) {
  constexpr auto kLead = static_cast<std::size_t>(File::kLeadBytes);
  std::vector<Record> records(File::kRecordCount);
  if (bytes.size() > kLead) {
    std::memcpy(records.data(), bytes.data() + kLead, std::min(bytes.size() - kLead, records.size() * sizeof(Record)));
  }
  return records;
}

}  // namespace

std::vector<PlanetRecord> readPlanets(GameReader& game) {
  GameReader::Found file = game.require("PDATA.HST", "the host's planet file");
  if (file.size < PlanetFile::kRecordsEnd) {
    throw ToolFailure(file.path + ": damaged: " + counted(file.size, "byte") + ", where the host's planet file holds at least " +
                      std::to_string(PlanetFile::kRecordsEnd));
  }
  Bytes bytes = game.read(file, 0, PlanetFile::kRecordsEnd);
  if (static_cast<std::int64_t>(bytes.size()) < PlanetFile::kRecordsEnd) throw ToolFailure(file.path + ": shrank while it was read");
  return recordsFrom<PlanetFile, PlanetRecord>(bytes);
}

std::vector<ShipRecord> readShips(GameReader& game) {
  std::optional<GameReader::Found> file = game.find("SHIP.HST");
  if (!file) return std::vector<ShipRecord>(ShipFile::kRecordCount);
  if (file->kind != EntryKind::file) throw ToolFailure(file->path + ": not a regular file");
  return recordsFrom<ShipFile, ShipRecord>(game.read(*file, 0, ShipFile::kRecordsEnd));
}

std::string planetName(int recordIndex, const PlanetRecord& planet) {
  return "record " + std::to_string(recordIndex) + " (planet " + std::to_string(planet.planetId.get()) + ")";
}

}  // namespace zorvik::tools
