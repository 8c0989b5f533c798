#pragma once

#include <functional>

#include "hostfiles/game_limits.h"
#include "hostfiles/planet_record.h"
#include "hostfiles/record_file.h"
#include "platform/folder.h"

namespace zorvik {

// PDATA.HST, the host's planets; its records are keyed by recordIndex.
class PlanetFile : public RecordFile<PlanetRecord, kPlanetCount> {
 public:
  // The host's planet file must be there and whole: an empty stand-in would
  // make every planet unowned and wipe every building on save.
  static PlanetFile open(const Folder& game);

 private:
  using RecordFile::RecordFile;
};

enum class PlanetWriteBack { none, everyRecord };

// The planet pass: every record from 1 to 500 through rule, in order, each
// written back (changed or not) when the phase is a writing one.
void forEachPlanet(const Folder& game, PlanetWriteBack writeBack,
                   const std::function<void(int recordIndex, PlanetRecord& planet)>& rule);

}  // namespace zorvik
