#include "run/parity_check.h"

namespace zorvik {

namespace {

constexpr std::int64_t kBuildingFileSize = 6000;

}  // namespace

bool checkParity(RunContext& run) {
  File data = run.files.open(run.gameDirectory, "ZORVIK.DAT");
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
  run.files.rename(run.gameDirectory, "ZORVIK.DAT", "ZORVIK.BAD");
  run.console.endLine();
  return false;
}

}  // namespace zorvik
