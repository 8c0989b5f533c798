#include "game_builder.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "hostfiles/little_endian.h"
#include "platform/byte_text.h"

namespace zorvik::gamekit {

namespace {

template <typename Record>
Bytes recordBytes(const Record& record) {
  auto bytes = bytesOf(record);
  return Bytes(bytes.begin(), bytes.end());
}

template <std::size_t N>
void fillPattern(HostBytes<N>& bytes, int recordNumber, int fieldOffset) {
  for (std::size_t k = 0; k < N; ++k) {
    bytes[k] = static_cast<std::uint8_t>((recordNumber * 31 + fieldOffset + static_cast<int>(k) * 7) % 251 + 1);
  }
}

void append(Bytes& to, const Bytes& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

void appendInt16(Bytes& to, std::int16_t value) { append(to, recordBytes(Int16LE(value))); }

}  // namespace

GameBuilder::GameBuilder(std::string directory) : directory_(withSeparator(std::move(directory))) {
  planets_.resize(kPlanetCount);
  for (int i = 1; i <= kPlanetCount; ++i) {
    PlanetRecord& record = planets_[static_cast<std::size_t>(i - 1)];
    record.planetId = static_cast<std::int16_t>(i);
    record.friendlyCode.set("abc");
    fillPattern(record.host7, i, 7);
    fillPattern(record.host41, i, 41);
    fillPattern(record.host65, i, 65);
    fillPattern(record.host79, i, 79);
  }
  ships_.resize(kShipCount);
  for (int i = 1; i <= kShipCount; ++i) {
    ShipRecord& record = ships_[static_cast<std::size_t>(i - 1)];
    record.shipId = static_cast<std::int16_t>(i);
    record.friendlyCode.set("xyz");
    fillPattern(record.host17, i, 17);
    fillPattern(record.host21, i, 21);
    fillPattern(record.host27, i, 27);
    fillPattern(record.host35, i, 35);
    fillPattern(record.host41, i, 41);
    fillPattern(record.host67, i, 67);
  }
  for (int h = 1; h <= 20; ++h) hull(h);
}

PlanetRecord& GameBuilder::planet(int recordIndex) {
  if (recordIndex < 1 || recordIndex > kPlanetCount) throw std::out_of_range("no planet record");
  return planets_[static_cast<std::size_t>(recordIndex - 1)];
}

ShipRecord& GameBuilder::ship(int shipIndex) {
  if (shipIndex < 1 || shipIndex > kShipCount) throw std::out_of_range("no ship record");
  return ships_[static_cast<std::size_t>(shipIndex - 1)];
}

HullRecord& GameBuilder::hull(int hullNumber) {
  if (hullNumber < 1) throw std::out_of_range("no hull record");
  while (static_cast<int>(hulls_.size()) < hullNumber) {
    HullRecord record;
    int number = static_cast<int>(hulls_.size()) + 1;
    fillPattern(record.host0, number, 0);
    fillPattern(record.host58, number, 58);
    hulls_.push_back(record);
  }
  return hulls_[static_cast<std::size_t>(hullNumber - 1)];
}

std::string GameBuilder::hostName(const std::string& name) const {
  return lowerCaseHostFiles ? asciiLowered(name) : name;
}

std::string GameBuilder::pathOf(const std::string& name) const { return directory_ + hostName(name); }

void GameBuilder::writePlanetFile() const {
  Bytes bytes = planetFileLead;
  for (const PlanetRecord& record : planets_) append(bytes, recordBytes(record));
  append(bytes, planetFileTail);
  writeBytes(pathOf("PDATA.HST"), bytes);
}

void GameBuilder::writeShipFile() const {
  Bytes bytes = shipFileLead;
  for (const ShipRecord& record : ships_) append(bytes, recordBytes(record));
  append(bytes, shipFileTail);
  writeBytes(pathOf("SHIP.HST"), bytes);
}

void GameBuilder::writeShipPositions() const {
  Bytes bytes;
  for (int i = 1; i <= kShipCount; ++i) {
    HostBytes<8> record{};
    fillPattern(record, i, 0);
    append(bytes, Bytes(record.begin(), record.end()));
  }
  writeBytes(pathOf("SHIPXY.HST"), bytes);
}

void GameBuilder::writeHullFile() const {
  Bytes bytes;
  for (const HullRecord& record : hulls_) append(bytes, recordBytes(record));
  writeBytes(pathOf("HULLSPEC.DAT"), bytes);
}

void GameBuilder::writeCloakFlags() const {
  Bytes bytes;
  for (std::int16_t flag : cloakFlags) appendInt16(bytes, flag);
  writeBytes(pathOf("SCD.HST"), bytes);
}

void GameBuilder::writeCloakMarks() const {
  Bytes bytes;
  for (std::int16_t mark : cloakMarks) appendInt16(bytes, mark);
  writeBytes(pathOf("CLOAKC.HST"), bytes);
}

void GameBuilder::writeConfig() const { writeBytes(pathOf("ZORVIK.CFG"), recordBytes(config)); }

void GameBuilder::writeBuildingFile() const {
  Bytes bytes;
  for (int k = 1; k <= BuildingTable::kEntryCount; ++k) appendInt16(bytes, buildings.entry(k));
  writeBytes(pathOf("ZORVIK.DAT"), bytes);
}

void GameBuilder::writeFactoryFile() const {
  Bytes bytes;
  FactoryTable copy = factories;
  for (int p = 1; p <= FactoryTable::kEntryCount; ++p) appendInt16(bytes, copy.entry(p));
  writeBytes(pathOf("ZORVIK2.DAT"), bytes);
}

void GameBuilder::writeAll() const {
  writePlanetFile();
  writeShipFile();
  writeShipPositions();
  writeHullFile();
  writeConfig();
  writeBuildingFile();
  writeFactoryFile();
}

AddonConfig typicalConfig() {
  AddonConfig config;
  config.stadiumCostSupplies = 100;
  config.stadiumCostMc = 200;
  config.stadiumEffect = 3;
  config.themeParkCostSupplies = 150;
  config.themeParkCostMc = 250;
  config.themeParkEffect = 4;
  config.miningResearchCostSupplies = 300;
  config.miningResearchCostMc = 400;
  config.miningResearchEffect = 5;
  config.maximumMiningResearch = 5;
  config.schoolCostSupplies = 120;
  config.schoolCostMc = 220;
  config.schoolEffect = 3;
  config.universityCostSupplies = 500;
  config.universityCostMc = 600;
  config.universityEffect = 5;
  config.familyPlanningCostSupplies = 700;
  config.familyPlanningCostMc = 800;
  config.familyPlanningEffect = 1000;
  config.maximumFamilyPlannings = 1;
  config.roboticFactoryCostSupplies = 1500;
  config.roboticFactoryCostMc = 1500;
  config.roboticFactoryProduces = 100;
  return config;
}

Bytes readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  // In one read: byte by byte costs the sanitizer builds more than the turns.
  Bytes bytes(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return bytes;
}

bool fileExists(const std::string& path) { return std::ifstream(path).good(); }

std::string findIgnoringCase(const std::string& directory, const std::string& name) {
  std::string exact = directory + name;
  if (fileExists(exact)) return exact;
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(directory.empty() ? "." : directory, error)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  for (const std::string& candidate : names) {
    if (equalsIgnoringAsciiCase(candidate, name)) return directory + candidate;
  }
  return exact;
}

void writeBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

template <typename Record>
std::vector<Record> readRecords(const std::string& path, std::size_t count) {
  Bytes bytes = readBytes(path);
  std::vector<Record> records;
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t offset = 2 + i * sizeof(Record);
    std::array<std::uint8_t, sizeof(Record)> raw{};
    for (std::size_t k = 0; k < sizeof(Record) && offset + k < bytes.size(); ++k) raw[k] = bytes[offset + k];
    records.push_back(recordFromBytes<Record>(raw));
  }
  return records;
}

std::vector<PlanetRecord> readPlanets(const std::string& path) {
  return readRecords<PlanetRecord>(path, kPlanetCount);
}

std::vector<ShipRecord> readShips(const std::string& path) { return readRecords<ShipRecord>(path, kShipCount); }

std::int16_t int16At(const Bytes& bytes, std::size_t offset) {
  if (offset + 2 > bytes.size()) throw std::out_of_range("no int16 at " + std::to_string(offset));
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8)));
}

BuildingTable readBuildingTable(const std::string& path) {
  Bytes bytes = readBytes(path);
  BuildingTable table;
  for (int k = 1; k <= BuildingTable::kEntryCount; ++k) table.entry(k) = int16At(bytes, static_cast<std::size_t>(2 * (k - 1)));
  return table;
}

FactoryTable readFactoryTable(const std::string& path) {
  Bytes bytes = readBytes(path);
  FactoryTable table;
  for (int p = 1; p <= FactoryTable::kEntryCount; ++p) table.entry(p) = int16At(bytes, static_cast<std::size_t>(2 * (p - 1)));
  return table;
}

}  // namespace zorvik::gamekit
