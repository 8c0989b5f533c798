#include "support/game_test.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "run/run_driver.h"

namespace zorvik::testing {

namespace {

// In memory where the system offers it: a turn syncs its files, which on a
// disk costs time that tests need not spend.
std::filesystem::path temporaryBase() {
  std::error_code error;
  if (std::filesystem::is_directory("/dev/shm", error) && access("/dev/shm", W_OK) == 0) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

std::string makeTemporaryFolder() {
  std::string pattern = (temporaryBase() / "zorvik-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
  return pattern + "/";
}

}  // namespace

GameTest::GameTest()
    : root(makeTemporaryFolder()),
      gameDirectory(root + "game/"),
      currentDirectory(root + "cwd/"),
      game(gameDirectory) {
  std::filesystem::create_directory(gameDirectory);
  std::filesystem::create_directory(currentDirectory);
  system.setCurrentDirectory(currentDirectory);
  game.config = gamekit::typicalConfig();
  services_ = std::make_unique<PlatformServices>(PlatformServices{system, console, diagnostics, clock, random});
}

GameTest::~GameTest() {
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
}

std::string GameTest::runTurn() { return runTurnWithTail(gameDirectory); }

std::string GameTest::runTurnWithTail(std::string_view tail) {
  std::size_t before = console.text().size();
  zorvik::runTurn(*services_, tail);
  return console.text().substr(before);
}

RunContext& GameTest::context() {
  if (!context_) {
    context_ = std::make_unique<RunContext>(*services_);
    context_->game = Folder(context_->files, gameDirectory);
  }
  return *context_;
}

PlanetRecord& GameTest::placeStadiumOrder() {
  PlanetRecord& planet = game.planet(12);
  planet.owner = 4;
  planet.friendlyCode.set("bst");
  planet.supplies = 1000;
  planet.mc = 1000;
  return planet;
}

std::string GameTest::logText() const {
  Bytes bytes = bytesOf("ZORVIK.LOG");
  return std::string(bytes.begin(), bytes.end());
}

std::string GameTest::lastLogLine() const {
  std::string log = logText();
  if (log.size() < 2) return {};
  std::size_t end = log.size() - 2;  // the final CR LF
  std::size_t start = log.rfind("\r\n", end - 1);
  return start == std::string::npos ? log.substr(0, end) : log.substr(start + 2, end - start - 2);
}

}  // namespace zorvik::testing
