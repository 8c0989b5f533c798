#include "hostfiles/ship_file.h"

namespace zorvik {

ShipFile ShipFile::open(RunContext& run) { return ShipFile(run.files.open(run.gameDirectory, "SHIP.HST")); }

void forEachShip(RunContext& run, const std::function<ShipWriteBack(int shipIndex, ShipRecord& ship)>& rule) {
  ShipFile file = ShipFile::open(run);
  for (int i = 1; i <= ShipFile::kRecordCount; ++i) {
    ShipRecord ship = file.readRecord(i);
    if (rule(i, ship) == ShipWriteBack::write) file.writeRecord(i, ship);
  }
  file.close();
}

}  // namespace zorvik
