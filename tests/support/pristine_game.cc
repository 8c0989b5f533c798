#include "support/pristine_game.h"

#include <filesystem>
#include <iterator>

#include "platform/byte_text.h"
#include "run/run_driver.h"

namespace zorvik::testing {

void copyFolder(const std::string& from, const std::string& to) {
  std::filesystem::remove_all(to);
  std::filesystem::create_directory(to);
  for (const auto& item : std::filesystem::directory_iterator(from)) {
    std::filesystem::path target = std::filesystem::path(to) / item.path().filename();
    if (item.is_symlink()) {
      std::filesystem::copy_symlink(item.path(), target);
      continue;
    }
    if (item.is_directory()) {
      std::filesystem::create_directory(target);
      continue;
    }
    std::filesystem::copy_file(item.path(), target);
    std::filesystem::last_write_time(target, std::filesystem::last_write_time(item.path()));
  }
}

void PristineGameTest::writePristine(const std::function<void()>& write) {
  write();
  keepState("pristine");
  original = both();
}

void PristineGameTest::keepState(const std::string& tag) {
  copyFolder(gameDirectory, root + tag + "-game");
  copyFolder(currentDirectory, root + tag + "-cwd");
}

void PristineGameTest::restoreState(const std::string& tag) {
  copyFolder(root + tag + "-game", gameDirectory);
  copyFolder(root + tag + "-cwd", currentDirectory);
}

RunOutcome playBusyTurn(FaultInjectingSystemCalls& calls, const std::string& gameDirectory,
                        const std::string& currentDirectory, Clock& clock) {
  calls.setCurrentDirectory(currentDirectory);
  CapturedConsole screen;
  CapturedConsole said;
  ScriptedRandom draws;
  draws.draws.assign(std::begin(kBusyDraws), std::end(kBusyDraws));
  PlatformServices services{calls, screen, said, clock, draws};
  TurnOutcome turn = zorvik::runTurn(services, gameDirectory);
  return {screen.text(), said.text(), turn};
}

RunOutcome PristineGameTest::turnWith(FaultInjectingSystemCalls& calls) {
  return playBusyTurn(calls, gameDirectory, currentDirectory, clock);
}

bool PristineGameTest::holds(const DirectoryBytes& files, const std::string& gameEntry) {
  for (const auto& [name, bytes] : files) {
    if (equalsIgnoringAsciiCase(name, "game/" + gameEntry)) return true;
  }
  return false;
}

DirectoryBytes PristineGameTest::without(DirectoryBytes files, const std::string& gameEntry) const {
  // The current directory's entry too, where it is the game directory.
  std::erase_if(files, [&](const auto& file) {
    return equalsIgnoringAsciiCase(file.first, "game/" + gameEntry) ||
           (currentIsGame && equalsIgnoringAsciiCase(file.first, "cwd/" + gameEntry));
  });
  return files;
}

}  // namespace zorvik::testing
