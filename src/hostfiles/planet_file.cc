#include "hostfiles/planet_file.h"

#include <string>

#include "platform/failure_numbers.h"
#include "platform/run_failure.h"

namespace zorvik {

PlanetFile PlanetFile::open(RunContext& run) {
  std::optional<File> file = run.files.openExisting(run.gameDirectory, "PDATA.HST");
  if (!file) {
    throw RunFailure(failure::kPlanetFileMissing,
                     "cannot open " + run.gameDirectory + "PDATA.HST: the host's planet file is missing");
  }
  std::int64_t size = file->size();
  if (size < kRecordsEnd) {
    throw RunFailure(failure::kPlanetFileShort, "cannot use " + file->path() + ": " + std::to_string(size) +
                                                    " bytes where the host's planet file holds at least " +
                                                    std::to_string(kRecordsEnd));
  }
  return PlanetFile(std::move(*file));
}

void forEachPlanet(RunContext& run, PlanetWriteBack writeBack,
                   const std::function<void(int recordIndex, PlanetRecord& planet)>& rule) {
  PlanetFile file = PlanetFile::open(run);
  for (int i = 1; i <= PlanetFile::kRecordCount; ++i) {
    PlanetRecord planet = file.readRecord(i);
    rule(i, planet);
    if (writeBack == PlanetWriteBack::everyRecord) file.writeRecord(i, planet);
  }
  file.close();
}

}  // namespace zorvik
