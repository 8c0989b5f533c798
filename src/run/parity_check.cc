#include "run/parity_check.h"

namespace zorvik {

namespace {

constexpr std::int64_t kBuildingFileSize = 6000;

// Onto the entry that stands for ZORVIK.BAD, whatever its letter case.
void moveAside(const Folder& game, const std::string& entry) {
  game.rename(entry, game.entryFor("ZORVIK.BAD").value_or("ZORVIK.BAD"));
}

}  // namespace

bool checkParity(RunContext& run) {
  File data = run.game.open("ZORVIK.DAT");
  std::int64_t size = data.size();
  data.close();
  if (size == kBuildingFileSize) {
    run.console.print("ok.");
    run.console.endLine();
    return true;
  }

  run.console.setColour(Colour::red);
  run.console.print(" RED!");
  run.console.setColour(Colour::lightGrey);
  if (size < 2) {
    run.console.endLine();
    run.console.print(" You must run ZRVSETUP.exe first !");
    run.console.endLine();
    return false;
  }
  if (size > 2) {
    run.console.endLine();
    run.console.print(" Your data file is bad. :(");
    run.console.endLine();
  }
  moveAside(run.game, data.name());
  run.console.endLine();
  return false;
}

}  // namespace zorvik
