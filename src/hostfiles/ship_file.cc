#include "hostfiles/ship_file.h"

#include <vector>

namespace zorvik {

ShipFile ShipFile::open(const Folder& game) { return ShipFile(game.open("SHIP.HST")); }

void forEachShip(const Folder& game, const std::function<ShipWriteBack(int shipIndex, ShipRecord& ship)>& rule) {
  ShipFile file = ShipFile::open(game);
  std::vector<ShipRecord> ships = file.readAll();
  std::vector<bool> changed(kShipCount, false);
  for (int i = 1; i <= kShipCount; ++i) {
    changed[static_cast<std::size_t>(i - 1)] = rule(i, ships[static_cast<std::size_t>(i - 1)]) == ShipWriteBack::write;
  }
  // Neighbouring changed records go back together; the others are not touched.
  for (int first = 1; first <= kShipCount; ++first) {
    if (!changed[static_cast<std::size_t>(first - 1)]) continue;
    int last = first;
    while (last < kShipCount && changed[static_cast<std::size_t>(last)]) ++last;
    file.writeRange(ships, first, last);
    first = last;
  }
  file.close();
}

}  // namespace zorvik
