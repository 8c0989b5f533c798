#pragma once

#include <functional>

#include "hostfiles/planet_record.h"
#include "platform/file.h"
#include "run/run_context.h"

namespace zorvik {

// PDATA.HST: two leading bytes of the host's, then 500 planet records, then
// whatever the host keeps behind them.
class PlanetFile {
 public:
  static constexpr int kRecordCount = 500;
  static constexpr std::int64_t kRecordsEnd = 2 + 85 * kRecordCount;

  // The host's planet file must be there and whole: an empty stand-in would
  // make every planet unowned and wipe every building on save.
  static PlanetFile open(RunContext& run);

  PlanetRecord readRecord(int recordIndex);
  void writeRecord(int recordIndex, const PlanetRecord& record);
  void close() { file_.close(); }

 private:
  explicit PlanetFile(File file) : file_(std::move(file)) {}
  static std::int64_t offsetOf(int recordIndex);

  File file_;
};

enum class PlanetWriteBack { none, everyRecord };

// The planet pass: every record from 1 to 500 through rule, each written back
// (changed or not) when the phase is a writing one.
void forEachPlanet(RunContext& run, PlanetWriteBack writeBack,
                   const std::function<void(int recordIndex, PlanetRecord& planet)>& rule);

}  // namespace zorvik
