#include "run/parity_check.h"

#include <optional>
#include <string>

#include "state/building_tables.h"

namespace zorvik {

namespace {

constexpr int kNumberedBackups = 99;

// Where a damaged data file goes: ZORVIK.BAD, else the first free name of
// ZORVIK.B01 … ZORVIK.B99 (taken in any letter case, and by a directory as
// much as by a file), else in place of the oldest of those. A new name takes
// the game's letter case, as every file a run creates.
std::string backupName(const Folder& game) {
  if (!game.entryFor("ZORVIK.BAD")) return game.entryToCreate("ZORVIK.BAD");
  std::optional<std::string> oldest;
  std::int64_t oldestTime = 0;
  for (int n = 1; n <= kNumberedBackups; ++n) {
    std::string name = std::string("ZORVIK.B") + static_cast<char>('0' + n / 10) + static_cast<char>('0' + n % 10);
    std::optional<std::string> entry = game.entryFor(name);
    if (!entry) return game.entryToCreate(name);
    std::int64_t time = game.modificationTime(*entry);
    if (!oldest || time < oldestTime) {
      oldest = entry;
      oldestTime = time;
    }
  }
  return *oldest;
}

// A damaged file is evidence of what went wrong: it is kept, never destroyed.
void moveAside(const Folder& game, const std::string& entry) { game.rename(entry, backupName(game)); }

}  // namespace

ParityStop checkParity(RunContext& run) {
  File data = run.game.open("ZORVIK.DAT");
  std::int64_t size = data.size();
  data.close();
  if (size == kBuildingFileSize) {
    run.console.print("ok.");
    run.console.endLine();
    return ParityStop::none;
  }

  run.console.setColour(Colour::red);
  run.console.print(" RED!");
  run.console.setColour(Colour::lightGrey);
  if (size < 2) {
    run.console.endLine();
    run.console.print(" You must run ZRVSETUP.exe first !");
    run.console.endLine();
    return ParityStop::notSetUp;
  }
  if (size > 2) {
    run.console.endLine();
    run.console.print(" Your data file is bad. :(");
    run.console.endLine();
  }
  // Made at the commit; the line end that follows it is the driver's.
  moveAside(run.game, std::string(data.name()));
  return ParityStop::movedAside;
}

}  // namespace zorvik
