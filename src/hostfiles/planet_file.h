#pragma once

#include <functional>

#include "hostfiles/planet_record.h"
#include "hostfiles/record_file.h"
#include "run/run_context.h"

namespace zorvik {

// PDATA.HST, the host's planets; its records are keyed by recordIndex.
class PlanetFile : public RecordFile<PlanetRecord> {
 public:
  // The host's planet file must be there and whole: an empty stand-in would
  // make every planet unowned and wipe every building on save.
  static PlanetFile open(RunContext& run);

 private:
  using RecordFile::RecordFile;
};

enum class PlanetWriteBack { none, everyRecord };

// The planet pass: every record from 1 to 500 through rule, each written back
// (changed or not) when the phase is a writing one.
void forEachPlanet(RunContext& run, PlanetWriteBack writeBack,
                   const std::function<void(int recordIndex, PlanetRecord& planet)>& rule);

}  // namespace zorvik
