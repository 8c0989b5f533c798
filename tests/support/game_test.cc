#include "support/game_test.h"

#include <filesystem>
#include <random>
#include <stdexcept>
#include <vector>

#include "run/run_driver.h"
#include "support/temporary_bases.h"

namespace zorvik::testing {

namespace {

// A new folder of a random name, in the form that the run gives a game
// directory, so that the paths a run reports read as the test's own.
std::string makeTemporaryFolder() {
  std::random_device seed;
  std::mt19937_64 draw(seed());
  for (const std::filesystem::path& base : temporaryBases()) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = "zorvik-test-" + std::to_string(draw() % 1000000000000u);
      std::filesystem::path folder = base / name;
      std::error_code error;
      if (std::filesystem::create_directory(folder, error)) return inRunsCase(folder.string()) + kSeparator;
      if (error) break;  // not writable here
    }
  }
  throw std::runtime_error("cannot make a temporary folder");
}

}  // namespace

GameTest::GameTest()
    : root(makeTemporaryFolder()),
      gameDirectory(folder("game")),
      currentDirectory(folder("cwd")),
      game(gameDirectory) {
  std::filesystem::create_directory(gameDirectory);
  std::filesystem::create_directory(currentDirectory);
  system.setCurrentDirectory(currentDirectory);
  game.config = gamekit::typicalConfig();
  services_ = std::make_unique<PlatformServices>(PlatformServices{system, console, diagnostics, clock, random});
}

GameTest::~GameTest() {
  // The context holds the game's files open to its commit; Windows removes
  // no file that is open.
  context_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
}

std::string GameTest::runTurn() { return runTurnWithTail(gameDirectory); }

std::string GameTest::runTurnWithTail(std::string_view tail) {
  std::size_t before = console.text().size();
  lastOutcome_ = zorvik::runTurn(*services_, tail);
  return console.text().substr(before);
}

RunContext& GameTest::context() {
  if (!context_) {
    context_ = std::make_unique<RunContext>(*services_);
    context_->game = gameFolder(context_->files, gameDirectory);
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
  commit();
  // The run names a new log in the game's letter case.
  Bytes bytes = gamekit::readBytes(gamekit::findIgnoringCase(gameDirectory, "ZORVIK.LOG"));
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
