#include "hostfiles/planet_file.h"

#include <string>

#include "platform/failure_numbers.h"
#include "platform/run_failure.h"

namespace zorvik {

PlanetFile PlanetFile::open(const Folder& game) {
  std::optional<File> file = game.openExisting("PDATA.HST");
  if (!file) {
    throw RunFailure(failure::kPlanetFileMissing,
                     "cannot open " + game.path() + "PDATA.HST: the host's planet file is missing");
  }
  std::int64_t size = file->size();
  if (size < kRecordsEnd) {
    throw RunFailure(failure::kPlanetFileShort, "cannot use " + file->path() + ": " + std::to_string(size) +
                                                    " bytes where the host's planet file holds at least " +
                                                    std::to_string(kRecordsEnd));
  }
  return PlanetFile(std::move(*file));
}

void forEachPlanet(const Folder& game, PlanetWriteBack writeBack,
                   const std::function<void(int recordIndex, PlanetRecord& planet)>& rule) {
  PlanetFile file = PlanetFile::open(game);
  std::vector<PlanetRecord> planets = file.readAll();
  for (int i = 1; i <= kPlanetCount; ++i) rule(i, planets[static_cast<std::size_t>(i - 1)]);
  if (writeBack == PlanetWriteBack::everyRecord) file.writeAll(planets);
  file.close();
}

}  // namespace zorvik
