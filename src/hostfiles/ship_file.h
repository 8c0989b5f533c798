#pragma once

#include <functional>

#include "hostfiles/ship_record.h"
#include "hostfiles/record_file.h"
#include "run/run_context.h"

namespace zorvik {

// SHIP.HST, the host's ships; its records are keyed by shipIndex. A missing
// file is created empty and reads as 500 zero records.
class ShipFile : public RecordFile<ShipRecord> {
 public:
  static ShipFile open(RunContext& run);

 private:
  using RecordFile::RecordFile;
};

enum class ShipWriteBack { skip, write };

// The ship pass: every record from 1 to 500 through rule; only the records for
// which the rule answers write are written back.
void forEachShip(RunContext& run, const std::function<ShipWriteBack(int shipIndex, ShipRecord& ship)>& rule);

}  // namespace zorvik
