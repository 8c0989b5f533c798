#pragma once

#include <filesystem>
#include <sstream>
#include <string>

#include "support/game_test.h"

namespace zorvik::testing {

// Effects that leave every planet field as it is, so that a turn shows only
// what construction, reports or the reset did. A planet with a building still
// counts an action in the effects phase.
inline AddonConfig configWithoutEffects() {
  AddonConfig config = gamekit::typicalConfig();
  config.stadiumEffect = 0;
  config.themeParkEffect = 0;
  config.miningResearchEffect = 0;
  config.schoolEffect = 0;
  config.universityEffect = 0;
  config.familyPlanningEffect = 0;
  config.roboticFactoryProduces = 0;
  return config;
}

// "" when both byte strings are equal, else where they first differ: a
// whole-file comparison that stays readable when it fails.
inline std::string differenceBetween(const Bytes& actual, const Bytes& expected) {
  std::ostringstream out;
  if (actual.size() != expected.size()) out << "size " << actual.size() << " where " << expected.size() << " was expected; ";
  for (std::size_t k = 0; k < actual.size() && k < expected.size(); ++k) {
    if (actual[k] != expected[k]) {
      out << "first difference at offset " << k << ": " << int{actual[k]} << " where " << int{expected[k]}
          << " was expected";
      break;
    }
  }
  return out.str();
}

// Turns of the building phases, checked against a copy of the game as it was
// written, with the changes that the test expects.
class BuildingsGameTest : public GameTest {
 protected:
  // The game as written so far (planets, config, tables), to be changed into
  // what a run should leave. Only valid before the test changes `game` again.
  gamekit::GameBuilder expectedGame() {
    std::string directory = folder("expected-" + std::to_string(expectedCount_++));
    std::filesystem::create_directory(directory);
    gamekit::GameBuilder expected(directory);
    for (int i = 1; i <= kPlanetCount; ++i) expected.planet(i) = game.planet(i);
    expected.config = game.config;
    expected.buildings = game.buildings;
    expected.factories = game.factories;
    return expected;
  }

  // PDATA.HST, ZORVIK.DAT and ZORVIK2.DAT as the expected game would write them.
  void expectFilesAsIn(const gamekit::GameBuilder& expected) {
    expected.writePlanetFile();
    expected.writeBuildingFile();
    expected.writeFactoryFile();
    for (const char* name : {"PDATA.HST", "ZORVIK.DAT", "ZORVIK2.DAT"}) {
      EXPECT_EQ(differenceBetween(bytesOf(name), gamekit::readBytes(expected.pathOf(name))), "") << name;
    }
  }

  PlanetRecord planetAfter(int recordIndex) const {
    return gamekit::readPlanets(pathOf("PDATA.HST"))[static_cast<std::size_t>(recordIndex - 1)];
  }

  // The action count of the newest log entry: the number in front of " actions |".
  int loggedActions() const {
    std::string line = lastLogLine();
    std::size_t end = line.find(" actions | ");
    // A blank, the date (10 bytes) and three blanks come first.
    constexpr std::size_t kCountStart = 14;
    if (end == std::string::npos || end < kCountStart) {
      ADD_FAILURE() << "no log entry with an action count: \"" << line << "\"";
      return -1;
    }
    return std::stoi(line.substr(kCountStart, end - kCountStart));
  }

 private:
  int expectedCount_ = 0;
};

}  // namespace zorvik::testing
