#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "hostfiles/game_limits.h"
#include "hostfiles/hull_record.h"
#include "hostfiles/planet_record.h"
#include "hostfiles/ship_record.h"
#include "platform/platform_conventions.h"
#include "state/addon_config.h"
#include "state/building_tables.h"

namespace zorvik::gamekit {

using Bytes = std::vector<std::uint8_t>;

// Writes a game directory as the host and the setup tool leave it: PDATA.HST,
// SHIP.HST, SHIPXY.HST, HULLSPEC.DAT, SCD.HST, CLOAKC.HST and the add-on's
// ZORVIK.CFG, ZORVIK.DAT and ZORVIK2.DAT. Records start with their number as
// planetId or shipId and every other named field 0; the host's own bytes hold
// a pattern, so that a test sees any byte that a rule should not have touched.
class GameBuilder {
 public:
  explicit GameBuilder(std::string directory);

  PlanetRecord& planet(int recordIndex);
  ShipRecord& ship(int shipIndex);
  // Hull records 1 … hullCount() are written; asking for a higher one grows it.
  HullRecord& hull(int hullNumber);
  int hullCount() const { return static_cast<int>(hulls_.size()); }

  AddonConfig config;
  BuildingTable buildings;
  FactoryTable factories;
  std::array<std::int16_t, kShipCount> cloakFlags{};
  std::array<std::int16_t, kShipCount> cloakMarks{};

  Bytes planetFileLead{0x5a, 0xa5};
  Bytes planetFileTail{'H', 'O', 'S', 'T', ' ', 'T', 'A', 'I', 'L', 0x1f};
  Bytes shipFileLead{0x33, 0xcc};
  Bytes shipFileTail{'S', 'H', 'I', 'P', 'S', ' ', 'E', 'N', 'D'};

  // Host files in lower case, as some Linux hosts write them.
  bool lowerCaseHostFiles = false;

  void writePlanetFile() const;
  void writeShipFile() const;
  void writeShipPositions() const;  // 500 records of 8 bytes, patterned
  void writeHullFile() const;
  void writeCloakFlags() const;
  void writeCloakMarks() const;
  void writeConfig() const;
  void writeBuildingFile() const;  // ZORVIK.DAT, 6000 bytes
  void writeFactoryFile() const;   // ZORVIK2.DAT, 1000 bytes
  // Everything a normal run finds: planets, ships, positions, hulls, config
  // and both tables.
  void writeAll() const;

  std::string pathOf(const std::string& name) const;
  const std::string& directory() const { return directory_; }

 private:
  std::string hostName(const std::string& name) const;

  std::string directory_;
  std::vector<PlanetRecord> planets_;
  std::vector<ShipRecord> ships_;
  std::vector<HullRecord> hulls_;
};

// Typical settings for a game that uses the add-on: every building costs
// something and has an effect, both ship rules off.
AddonConfig typicalConfig();

// Reading back what a run left.
Bytes readBytes(const std::string& path);  // empty when missing
bool fileExists(const std::string& path);
// The entry of directory that stands for name, ignoring letter case as the
// add-on does; directory + name when there is none.
std::string findIgnoringCase(const std::string& directory, const std::string& name);
void writeBytes(const std::string& path, const Bytes& bytes);
std::vector<PlanetRecord> readPlanets(const std::string& path);  // [0] is record 1
std::vector<ShipRecord> readShips(const std::string& path);
BuildingTable readBuildingTable(const std::string& path);
FactoryTable readFactoryTable(const std::string& path);
std::int16_t int16At(const Bytes& bytes, std::size_t offset);

}  // namespace zorvik::gamekit
