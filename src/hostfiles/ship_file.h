#pragma once

#include <functional>

#include "hostfiles/game_limits.h"
#include "hostfiles/record_file.h"
#include "hostfiles/ship_record.h"
#include "platform/folder.h"

namespace zorvik {

// SHIP.HST, the host's ships; its records are keyed by shipIndex. A missing
// file is created empty and reads as 500 zero records.
class ShipFile : public RecordFile<ShipRecord, kShipCount> {
 public:
  static ShipFile open(const Folder& game);

 private:
  using RecordFile::RecordFile;
};

enum class ShipWriteBack { skip, write };

// The ship pass: every record from 1 to 500 through rule, in order; only the
// records for which the rule answers write are written back.
void forEachShip(const Folder& game, const std::function<ShipWriteBack(int shipIndex, ShipRecord& ship)>& rule);

}  // namespace zorvik
