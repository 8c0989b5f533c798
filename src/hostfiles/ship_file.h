#pragma once

#include <functional>

#include "hostfiles/ship_record.h"
#include "platform/file.h"
#include "run/run_context.h"

namespace zorvik {

// SHIP.HST: two leading bytes of the host's, then 500 ship records, then
// whatever the host keeps behind them. A missing file is created empty and
// reads as 500 zero records.
class ShipFile {
 public:
  static constexpr int kRecordCount = 500;

  static ShipFile open(RunContext& run);

  ShipRecord readRecord(int shipIndex);
  void writeRecord(int shipIndex, const ShipRecord& record);
  void close() { file_.close(); }

 private:
  explicit ShipFile(File file) : file_(std::move(file)) {}
  static std::int64_t offsetOf(int shipIndex);

  File file_;
};

enum class ShipWriteBack { skip, write };

// The ship pass: every record from 1 to 500 through rule; only the records for
// which the rule answers write are written back.
void forEachShip(RunContext& run, const std::function<ShipWriteBack(int shipIndex, ShipRecord& ship)>& rule);

}  // namespace zorvik
