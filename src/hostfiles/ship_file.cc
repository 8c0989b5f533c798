#include "hostfiles/ship_file.h"

#include <stdexcept>
#include <string>

namespace zorvik {

ShipFile ShipFile::open(RunContext& run) { return ShipFile(run.files.open(run.gameDirectory, "SHIP.HST")); }

std::int64_t ShipFile::offsetOf(int shipIndex) {
  if (shipIndex < 1 || shipIndex > kRecordCount) {
    throw std::out_of_range("SHIP.HST has no record " + std::to_string(shipIndex));
  }
  return 2 + std::int64_t{107} * (shipIndex - 1);
}

ShipRecord ShipFile::readRecord(int shipIndex) {
  std::array<std::uint8_t, sizeof(ShipRecord)> bytes{};
  file_.read(offsetOf(shipIndex), bytes);
  return recordFromBytes<ShipRecord>(bytes);
}

void ShipFile::writeRecord(int shipIndex, const ShipRecord& record) {
  file_.write(offsetOf(shipIndex), bytesOf(record));
}

void forEachShip(RunContext& run, const std::function<ShipWriteBack(int shipIndex, ShipRecord& ship)>& rule) {
  ShipFile file = ShipFile::open(run);
  for (int i = 1; i <= ShipFile::kRecordCount; ++i) {
    ShipRecord ship = file.readRecord(i);
    if (rule(i, ship) == ShipWriteBack::write) file.writeRecord(i, ship);
  }
  file.close();
}

}  // namespace zorvik
