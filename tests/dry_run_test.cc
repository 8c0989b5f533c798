// zrvtool turn --dry-run: the real turn without its commit. The game and the
// current directory keep every byte, and what it reports is what a real turn
// then does with the same clock and random draws.
#include <filesystem>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>

#include "commands/check/turn_changes.h"
#include "commands/shell/zrvtool_command.h"
#include "gamefiles/game_reader.h"
#include "platform/forwarding_system_calls.h"
#include "platform/platform_conventions.h"
#include "platform/testing/crashing_system_calls.h"
#include "run/run_driver.h"
#include "support/busy_game.h"
#include "support/foundation_helpers.h"
#include "support/tool_test.h"

namespace zorvik::testing {
namespace {

using Json = nlohmann::ordered_json;

class DryRunTest : public ToolTest {
 protected:
  // Kept constant and copied into the random source before each run, so the dry and the real turn
  // both start from the first draw.
  const std::deque<double> kDraws{std::begin(kBusyDraws), std::end(kBusyDraws)};

  ToolRun dryRun(const std::string& directory) {
    random.draws = kDraws;
    return zrvtool({"turn", "--dry-run", "--json", directory});
  }

  // The game as it is now, kept aside; then a real turn on the game itself
  // with the same clock and draws, and what it changed, as the dry run
  // describes changes.
  Json realTurnChanges() { return realTurnChanges(kDraws); }
  Json realTurnChanges(const std::deque<double>& draws) {
    // A copy's ends take no trailing separator: the Windows library then
    // looks for a directory with an empty name.
    auto copyOf = [](const std::string& from, const std::string& to) {
      std::filesystem::remove_all(to);
      std::filesystem::copy(std::filesystem::path(from).parent_path(),
                            std::filesystem::path(to).parent_path());
    };
    std::string before = withSeparator(root + "before");
    copyOf(gameDirectory, before);
    std::string currentBefore = withSeparator(root + "current-before");
    copyOf(currentDirectory, currentBefore);
    random.draws = draws;
    realConsole = runTurn();
    tools::GameReader was(system, before);
    tools::GameReader is(system, gameDirectory);
    tools::GameReader currentWas(system, currentBefore);
    tools::GameReader currentIs(system, currentDirectory);
    return tools::describeTurn(was, is, currentWas, currentIs);
  }

  // The busy turn, cut off once it has made the fallback HULLSPEC.DAT in the
  // current directory: its journal names that directory by its absolute
  // path. Returns whether such a cut was found.
  bool cutOffBusyTurn() {
    for (std::size_t k = 1; k < 5000; ++k) {
      writeBusyGameAfresh();
      CrashingSystemCalls crashing(k, CrashingSystemCalls::kStopDead);
      crashing.setCurrentDirectory(currentDirectory);
      CapturedConsole screen;
      CapturedConsole said;
      PlatformServices cutOff{crashing, screen, said, clock, random};
      zorvik::runTurn(cutOff, gameDirectory);
      if (exists("ZORVIK.JNL") && gamekit::fileExists(currentDirectory + "HULLSPEC.DAT")) return true;
    }
    return false;
  }

  void writeBusyGameAfresh() {
    for (const std::string& directory : {gameDirectory, currentDirectory}) {
      std::filesystem::remove_all(directory);
      std::filesystem::create_directory(directory);
    }
    writeBusyGame(game, currentDirectory);
  }

  // The dry run's facts less what only it has.
  static Json changesOf(Json facts) {
    for (const char* own : {"completed", "commitRefused", "failureNumber", "failureCause", "console", "diagnostics", "recovery", "stopReason"}) facts.erase(own);
    return facts;
  }

  // Splits at line feeds and drops them. An empty line stays as an empty string, but the final
  // line feed adds none: "\n a\n\n" becomes "", " a", "".
  static Json linesOf(const std::string& text) {
    Json lines = Json::array();
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      lines.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    return lines;
  }

  // Filled by realTurnChanges(), so it is empty until that has been called.
  std::string realConsole;
};

TEST_F(DryRunTest, ReportsExactlyWhatTheRealTurnThenDoesAndTouchesNothing) {
  writeBusyGame(game, currentDirectory);
  DirectoryBytes untouched = snapshotOfBoth(gameDirectory, currentDirectory);

  ToolRun run = dryRun(dir());

  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(differences(snapshotOfBoth(gameDirectory, currentDirectory), untouched), "");
  Json facts = run.json();
  EXPECT_EQ(facts["completed"], true);
  EXPECT_EQ(facts["jumpPositionsAreRandom"], true);

  Json real = realTurnChanges();
  EXPECT_EQ(changesOf(facts), real);
  EXPECT_EQ(facts["console"], linesOf(realConsole));

  // The report holds the turn's work, not an empty diff of two copies.
  std::vector<gamekit::OutboxMessage> sent = outbox();
  ASSERT_EQ(facts["messages"].size(), sent.size() - 2);  // two were there before
  EXPECT_EQ(facts["messages"].back()["header"], sent.back().header());
  EXPECT_EQ(facts["buildings"], Json::parse(R"js([
      {"record": 12, "planetId": 12, "kind": "stadium", "old": 0, "new": 1},
      {"record": 40, "planetId": 40, "kind": "stadium", "old": 1, "new": 0}])js"));
  EXPECT_EQ(facts["planets"][0]["record"], 12);
  EXPECT_EQ(facts["planets"][0]["changes"][0], Json::parse(R"js({"field": "friendlyCode", "old": "bst", "new": "cst"})js"));
  ASSERT_EQ(facts["ships"].size(), 2u);
  EXPECT_EQ(facts["ships"][0]["event"], "starts cloaking");
  EXPECT_EQ(facts["ships"][1]["event"], "jumps");
  EXPECT_EQ(facts["ships"][1]["position"], Json::parse(R"js({"old": [0, 0], "new": [1476, 2526], "random": true})js"));
  EXPECT_EQ(facts["log"]["line"], lastLogLine());
  Json hullFiles = Json::array();
  for (const Json& file : facts["files"]) {
    if (file["entry"] == "HULLSPEC.DAT") hullFiles.push_back({file["where"], file["change"]});
  }
  EXPECT_EQ(hullFiles, Json::parse(R"js([["game directory", "deleted"], ["current directory", "created"]])js"));
}

TEST_F(DryRunTest, TextReportOfASimpleTurn) {
  placeStadiumOrder();
  game.writeAll();

  random.draws = kDraws;
  ToolRun run = zrvtool({"turn", "--dry-run", dir()});

  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "A dry run of one turn on the game, with nothing written; the game itself is not touched.\n"
            "Console of the turn:\n"
            "  | \n"
            "  |  Executing Zorvik!  Parity check: ok.\n"
            "  | \n"
            "Messages it would send: 1\n"
            "--- message 1 to player 4: (-ps012)\n"
            "<<< Planetary Status >>>\n"
            "\n"
            "Planet # 12 constructed a stadium.\n"
            "\n"
            "Buildings it would change: 1\n"
            "  record 12 (planet 12): stadium 0 -> 1\n"
            "Robotic factories it would change: 0\n"
            "Planets it would change: 1\n"
            "  record 12 (planet 12): friendlyCode \"bst\" -> \"cst\", supplies 1000 -> 900, mc 1000 -> 800, colonistHappiness 0 -> 3\n"
            "Ships it would change: 0\n"
            "Log entry it would write: \n"
            "date        actions  status\n"
            "12-21-2024        2   all ok!\n"
            "Files it would change: 5\n"
            "  MESS.TMP (game directory): created, 70 bytes\n"
            "  MESSPNT.TMP (game directory): created, 10 bytes\n"
            "  PDATA.HST (game directory): changed, 42512 bytes\n"
            "  ZORVIK.DAT (game directory): changed, 6000 bytes\n"
            "  ZORVIK.LOG (game directory): created, 89 bytes\n"
            "The turn would complete.\n");
}

TEST_F(DryRunTest, ShipThatOnlyGetsItsCloakMarkIsOneCleanLine) {
  game.config.birdmenCloakFreighters = 1;
  ShipRecord& cloaked = game.ship(5);  // cloaked in an earlier turn and still holding the order
  cloaked.shipId = 5;
  cloaked.owner = 3;
  cloaked.orderCode = 10;
  cloaked.cloakLevel = 10;
  game.cloakFlags[4] = 1;
  game.writeAll();
  game.writeCloakFlags();
  game.writeCloakMarks();

  random.draws = kDraws;
  ToolRun text = zrvtool({"turn", "--dry-run", dir()});
  EXPECT_NE(text.out.find("Ships it would change: 1\n  ship 5 (record 5, player 3): cloak mark 0 -> 1\n"),
            std::string::npos)
      << text.out;

  Json facts = dryRun(dir()).json();
  EXPECT_EQ(facts["ships"][0]["changes"], Json::array());
  EXPECT_EQ(facts["jumpPositionsAreRandom"], false);
}

TEST_F(DryRunTest, GameInTheCurrentDirectoryIsItsOwnHullFallback) {
  writeBusyGame(game, currentDirectory);
  // The tool gets no directory argument below, so it works on the current one, and both roles fall
  // to the same directory.
  system.setCurrentDirectory(gameDirectory);
  auto untouched = snapshotOf(gameDirectory);

  random.draws = kDraws;
  ToolRun run = zrvtool({"turn", "--dry-run", "--json"});

  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(snapshotOf(gameDirectory), untouched);
  Json facts = run.json();
  // The turn deletes the short copy, then creates an empty one in the same place.
  bool replaced = false;
  // Deletion and creation at one path come out as a single "changed" entry of new size 0, where
  // separate directories give a "deleted" and a "created" one.
  for (const Json& file : facts["files"]) {
    replaced = replaced || (file["entry"] == "HULLSPEC.DAT" && file["change"] == "changed" && file["newSize"] == 0);
  }
  EXPECT_TRUE(replaced) << facts["files"].dump(2);

  random.draws = kDraws;
  // The real turn is started with an empty command tail, so it too finds its game through the
  // current directory.
  runTurnWithTail("");
  EXPECT_EQ(bytesOf("HULLSPEC.DAT").size(), 0u);
}

TEST_F(DryRunTest, TurnThatWouldStopIsStatusOneAndTheGameKeepsItsDataFile) {
  game.writeAll();
  // Overwrites the data file with 100 bytes of a pattern, which the turn's parity check turns
  // down.
  gamekit::writeBytes(pathOf("ZORVIK.DAT"), patternBytes(100));
  auto untouched = snapshotOf(gameDirectory);

  ToolRun run = dryRun(dir());

  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(snapshotOf(gameDirectory), untouched);
  Json facts = run.json();
  EXPECT_EQ(facts["completed"], false);
  EXPECT_EQ(facts["console"], Json::parse(R"js(["", " Executing Zorvik!  Parity check:  RED!",
                                               " Your data file is bad. :(", ""])js"));
  // A turn that stops here writes no log entry; the key is still there, with null as its value.
  EXPECT_EQ(facts["log"], nullptr);
  std::vector<std::string> changes;
  for (const Json& file : facts["files"]) changes.push_back(file["entry"].get<std::string>() + " " + file["change"].get<std::string>());
  // The whole list: the data file goes away under its old name and a ZORVIK.BAD appears. No
  // message, planet or log file may be among the changes.
  EXPECT_EQ(changes, (std::vector<std::string>{"ZORVIK.BAD created", "ZORVIK.DAT deleted"}));
}

TEST_F(DryRunTest, FailureOfTheTurnIsShownWithTheGamesOwnPaths) {
  game.writeAll();
  std::filesystem::remove(pathOf("PDATA.HST"));

  ToolRun run = dryRun(dir());

  EXPECT_EQ(run.status, 1);
  Json facts = run.json();
  EXPECT_EQ(facts["console"][2], " Error nr.  53 ");
  // The turn ran on a copy, yet the path must be the one in the player's own game, as the copy's
  // path would mean nothing to whoever reads the message.
  EXPECT_EQ(facts["diagnostics"][0],
            "zorvik: cannot open " + gameDirectory + "PDATA.HST: the host's planet file is missing (error 53)");
}

// A turn cut off after it made the fallback HULLSPEC.DAT in the current
// directory leaves a journal that names that directory by its absolute
// path. The dry run holds the undo in memory with the rest of the turn:
// neither directory changes, whichever directory it is started from.
TEST_F(DryRunTest, RecoveryIsHeldInMemoryWhereverTheDryRunStarts) {
  ASSERT_TRUE(cutOffBusyTurn());
  DirectoryBytes untouched = snapshotOfBoth(gameDirectory, currentDirectory);

  ToolRun fromThere = dryRun(dir());
  std::string elsewhere = withSeparator(root + "elsewhere");
  std::filesystem::create_directory(elsewhere);
  system.setCurrentDirectory(elsewhere);
  ToolRun fromElsewhere = dryRun(dir());

  EXPECT_EQ(differences(snapshotOfBoth(gameDirectory, currentDirectory), untouched), "");
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
  for (const ToolRun* run : {&fromThere, &fromElsewhere}) {
    EXPECT_EQ(run->status, 0) << run->err;
    EXPECT_NE(run->json()["diagnostics"][0].get<std::string>().find("put back"), std::string::npos) << run->out;
  }
  // From elsewhere, the undo's file in the cut-off run's current directory
  // is told under that directory's name.
  Json told = fromElsewhere.json();
  std::vector<Json> putBack;
  for (const Json& file : told["recovery"]["changes"]["files"]) {
    if (file["entry"] == "HULLSPEC.DAT" && file["where"] != "game directory") putBack.push_back(file);
  }
  ASSERT_EQ(putBack.size(), 1u) << fromElsewhere.out;
  // Without the final separator: the Windows library takes it for an empty name.
  EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::path(putBack[0]["where"].get<std::string>()).parent_path(),
                                          std::filesystem::path(currentDirectory).parent_path()))
      << putBack[0];
  EXPECT_EQ(putBack[0]["change"], "deleted");
}

// Every entry's modification time in the game and the current directory.
std::map<std::string, std::filesystem::file_time_type> timesOfBoth(const std::string& game, const std::string& current) {
  std::map<std::string, std::filesystem::file_time_type> times;
  for (const std::string& directory : {game, current}) {
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(directory).parent_path())) {
      times[entry.path().string()] = std::filesystem::last_write_time(entry.path());
    }
  }
  return times;
}

// With a cut-off turn to undo as well: neither the dry run nor check sets
// any file's time, the undo's own putting back included.
TEST_F(DryRunTest, DryRunAndCheckKeepEveryTimeOfBothDirectories) {
  ASSERT_TRUE(cutOffBusyTurn());
  auto times = timesOfBoth(gameDirectory, currentDirectory);

  EXPECT_EQ(dryRun(dir()).status, 0);
  random.draws = kDraws;
  zrvtool({"check", dir()});

  EXPECT_EQ(timesOfBoth(gameDirectory, currentDirectory), times);
}

// A game of its own for each seed: planets with orders, reports and
// buildings, ships of both rules, and the files a host leaves in every
// state (SHIPXY.HST missing or short, a short HULLSPEC.DAT, an outbox and a
// log or none, cloak files or none, both ship rules in any setting).
class GeneratedGame {
 public:
  explicit GeneratedGame(unsigned seed) : draw_(seed) {}

  void write(gamekit::GameBuilder& game, const std::string& currentDirectory) {
    static const char* const kPlanetCodes[] = {"bst", "btp", "bmr", "bns", "brf", "bnu", "bfp", "sts", "STS",
                                               "con", "noc", "cst", "abc", "   "};
    static const char* const kShipCodes[] = {"CLK", "clk", "Clk", "xyz"};
    game.config = gamekit::typicalConfig();
    game.config.birdmenCloakFreighters = static_cast<std::int16_t>(pick(0, 2) == 0 ? 0 : pick(1, 2) == 1 ? 1 : 2);
    game.config.randomJumpHull = static_cast<std::int16_t>(pick(-1, 6));
    for (int i = 1; i <= kPlanetCount; ++i) {
      if (!chance(15)) continue;
      PlanetRecord& planet = game.planet(i);
      planet.owner = static_cast<std::int16_t>(pick(0, 11));
      planet.friendlyCode.set(kPlanetCodes[pick(0, std::size(kPlanetCodes) - 1)]);
      planet.supplies = pick(0, 3000);
      planet.mc = pick(0, 3000);
      planet.colonists = pick(0, 50000);
      planet.natives = chance(40) ? pick(1, 20000) : 0;
      if (chance(20)) game.buildings.count(i, static_cast<BuildingKind>(pick(1, kBuildingKindCount))) = static_cast<std::int16_t>(pick(1, 3));
    }
    for (int i = 1, ships = pick(0, 90); i <= ships; ++i) {
      ShipRecord& ship = game.ship(pick(1, kShipCount));
      ship.owner = static_cast<std::int16_t>(chance(40) ? 3 : pick(1, 11));
      ship.friendlyCode.set(kShipCodes[pick(0, std::size(kShipCodes) - 1)]);
      ship.hullNumber = static_cast<std::int16_t>(pick(1, 6));
      ship.speed = static_cast<std::int16_t>(pick(0, 2));
      ship.fuel = static_cast<std::int16_t>(pick(0, 150));
      ship.positionX = static_cast<std::int16_t>(pick(900, 3100));
      ship.positionY = static_cast<std::int16_t>(pick(900, 3100));
      ship.courseX = static_cast<std::int16_t>(pick(900, 3100));
    }
    game.writeAll();
    if (chance(50)) game.writeCloakFlags();
    if (chance(50)) game.writeCloakMarks();
    if (chance(30)) {
      std::filesystem::remove(game.pathOf("SHIPXY.HST"));
    } else if (chance(40)) {
      std::filesystem::resize_file(game.pathOf("SHIPXY.HST"), static_cast<std::uintmax_t>(pick(0, 3999)));
    }
    if (chance(20)) gamekit::writeBytes(game.pathOf("HULLSPEC.DAT"), patternBytes(5, 0x60));
    if (chance(20)) gamekit::writeBytes(currentDirectory + "HULLSPEC.DAT", patternBytes(static_cast<std::size_t>(pick(0, 400))));
    if (chance(40)) {
      gamekit::writeBytes(game.pathOf("MESSPNT.TMP"), int16Bytes({2, 1, 1, 0, 5, 2, 6, 0, 5}));
      gamekit::writeBytes(game.pathOf("MESS.TMP"), patternBytes(14, 0x50));
    }
    if (chance(10)) {
      // Longer than a file the turn reads whole, with an end-of-text
      // mark near its end now and then.
      Bytes log = patternBytes(static_cast<std::size_t>(pick((1 << 20) + 1, (1 << 20) + 300)));
      if (chance(50)) log[log.size() - static_cast<std::size_t>(pick(1, 127))] = 26;
      gamekit::writeBytes(game.pathOf("ZORVIK.LOG"), log);
    } else if (chance(50)) {
      gamekit::writeBytes(game.pathOf("ZORVIK.LOG"), patternBytes(static_cast<std::size_t>(pick(0, 500))));
    }
  }

  std::deque<double> draws() {
    std::deque<double> values;
    for (int n = 0; n < 200; ++n) values.push_back(std::uniform_real_distribution<double>(0.0, 1.0)(draw_));
    return values;
  }

 private:
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(draw_); }
  int pick(int low, std::size_t high) { return pick(low, static_cast<int>(high)); }
  bool chance(int percent) { return pick(1, 100) <= percent; }

  std::mt19937 draw_;
};

TEST_F(DryRunTest, ReportIsWhatTheRealTurnChangesOnGeneratedGames) {
  int jumps = 0;
  int stops = 0;
  for (unsigned seed = 1; seed <= 200; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    for (const std::string& directory : {gameDirectory, currentDirectory}) {
      std::filesystem::remove_all(directory);
      std::filesystem::create_directory(directory);
    }
    gamekit::GameBuilder builder(gameDirectory);
    GeneratedGame generated(seed);
    generated.write(builder, currentDirectory);
    std::deque<double> draws = generated.draws();

    random.draws = draws;
    ToolRun run = zrvtool({"turn", "--dry-run", "--json", dir()});
    ASSERT_FALSE(run.out.empty()) << run.err;
    Json facts = run.json();
    Json real = realTurnChanges(draws);

    ASSERT_EQ(changesOf(facts), real);
    ASSERT_EQ(facts["console"], linesOf(realConsole));
    EXPECT_EQ(run.status, facts["completed"].get<bool>() ? 0 : 1);
    // Each jump it reports is one the turn told its owner of, and each ship
    // it lists changed.
    int reported = 0;
    int told = 0;
    for (const Json& ship : facts["ships"]) {
      reported += ship.contains("position") ? 1 : 0;
      EXPECT_TRUE(!ship["changes"].empty() || ship.contains("cloakFlag") || ship.contains("cloakMark") ||
                  ship.contains("positionsFile"))
          << ship.dump();
    }
    for (const Json& message : facts["messages"]) told += message["lines"][0] == "<<< Random jump >>>" ? 1 : 0;
    EXPECT_EQ(reported, told);
    jumps += reported;
    stops += facts["completed"].get<bool>() ? 0 : 1;
  }
  EXPECT_GT(jumps, 0);
  std::printf("dry run against the real turn: 200 generated games, %d jumps, %d stopped turns\n", jumps, stops);
}

// With a journal, the report says both: what the undo puts back, and what
// the turn then does, which is the whole turn of the game as it was.
TEST_F(DryRunTest, GameWithAJournalTellsTheUndoAndThenTheTurn) {
  writeBusyGameAfresh();
  Json uninterrupted = dryRun(dir()).json();
  ASSERT_TRUE(cutOffBusyTurn());

  ToolRun run = dryRun(dir());
  random.draws = kDraws;
  std::string real = runTurn();

  EXPECT_EQ(run.status, 0) << run.err;
  Json facts = run.json();
  EXPECT_EQ(facts["console"], linesOf(real));
  EXPECT_EQ(facts["diagnostics"], linesOf(diagnostics.text()));
  ASSERT_TRUE(facts["recovery"].is_object());
  EXPECT_EQ(facts["recovery"]["failure"], nullptr);
  Json putBack = Json::array();
  for (const Json& file : facts["recovery"]["changes"]["files"]) {
    if (file["where"] == "current directory") putBack.push_back({file["entry"], file["change"]});
  }
  EXPECT_EQ(putBack, Json::parse(R"js([["HULLSPEC.DAT", "deleted"]])js"));
  EXPECT_EQ(facts["messages"], uninterrupted["messages"]);
  EXPECT_EQ(facts["planets"], uninterrupted["planets"]);
  EXPECT_FALSE(facts["messages"].empty());
}

// While the dry run holds the game's lock: a turn that starts then, as the
// dry run reads the game's files.
class TurnStartedMeanwhile : public ForwardingSystemCalls {
 public:
  TurnStartedMeanwhile(SystemCalls& system, std::string gameDirectory, Clock& clock, RandomSource& random)
      : ForwardingSystemCalls(system), gameDirectory_(std::move(gameDirectory)), clock_(clock), random_(random) {}

  Result lockDirectory(const std::string& directory) override {
    Result locked = ForwardingSystemCalls::lockDirectory(directory);
    locked_ = locked_ || locked.ok();
    return locked;
  }
  Result readAt(int fd, std::uint8_t* buffer, std::size_t count, std::int64_t offset) override {
    if (locked_ && !other_) {
      CapturedConsole screen;
      CapturedConsole said;
      PlatformServices services{next(), screen, said, clock_, random_};
      other_ = zorvik::runTurn(services, gameDirectory_);
    }
    return ForwardingSystemCalls::readAt(fd, buffer, count, offset);
  }
  const std::optional<TurnOutcome>& other() const { return other_; }

 private:
  std::string gameDirectory_;
  Clock& clock_;
  RandomSource& random_;
  bool locked_ = false;
  std::optional<TurnOutcome> other_;
};

TEST_F(DryRunTest, TurnStartedWhileTheDryRunOrCheckLooksEndsWith70) {
  placeStadiumOrder();
  game.writeAll();
  auto untouched = snapshotOf(gameDirectory);

  for (const std::vector<std::string>& command : {std::vector<std::string>{"turn", "--dry-run", dir()},
                                                  std::vector<std::string>{"check", dir()}}) {
    TurnStartedMeanwhile meanwhile(system, gameDirectory, clock, random);
    std::ostringstream out;
    std::ostringstream err;
    tools::ToolServices services{meanwhile, clock, random, out, err};
    random.draws = kDraws;

    EXPECT_EQ(tools::runZrvtool(command, services), 0) << command[0] << ": " << err.str();
    ASSERT_TRUE(meanwhile.other().has_value()) << command[0];
    EXPECT_EQ(meanwhile.other()->failureNumber, 70) << command[0];
    EXPECT_EQ(snapshotOf(gameDirectory), untouched);
  }
}

// Where a tool would put temporary files: set for one test and put back
// after it.
#ifdef _WIN32
constexpr const char* kTemporaryDirectoryVariable = "TMP";
#else
constexpr const char* kTemporaryDirectoryVariable = "TMPDIR";
#endif

class TemporaryDirectoryVariable {
 public:
  explicit TemporaryDirectoryVariable(const std::string& value) {
    if (const char* old = std::getenv(kTemporaryDirectoryVariable)) old_ = old;
    set(value);
  }
  ~TemporaryDirectoryVariable() { set(old_.value_or("")); }

 private:
  static void set(const std::string& value) {
#ifdef _WIN32
    _putenv_s(kTemporaryDirectoryVariable, value.c_str());
#else
    if (value.empty()) {
      ::unsetenv(kTemporaryDirectoryVariable);
    } else {
      ::setenv(kTemporaryDirectoryVariable, value.c_str(), 1);
    }
#endif
  }

  std::optional<std::string> old_;
};

TEST_F(DryRunTest, WhileATurnHoldsTheGameCheckAndDryRunSaySoAndLeaveNothing) {
  placeStadiumOrder();
  game.writeAll();
  std::string temporary = withSeparator(root + "tmp");
  std::filesystem::create_directory(temporary);
  TemporaryDirectoryVariable variable(temporary);
  auto untouched = snapshotOf(gameDirectory);
  SystemCalls::Result held = system.lockDirectory(gameDirectory);
  ASSERT_TRUE(held.ok());

  for (const std::vector<std::string>& command : {std::vector<std::string>{"turn", "--dry-run", dir()},
                                                  std::vector<std::string>{"check", dir()}}) {
    ToolRun run = zrvtool(command);
    EXPECT_EQ(run.status, 1) << command[0];
    EXPECT_NE(run.err.find("a turn is running now"), std::string::npos) << run.err;
    EXPECT_TRUE(std::filesystem::is_empty(temporary));
  }
  system.unlock(static_cast<int>(held.value));
  EXPECT_EQ(snapshotOf(gameDirectory), untouched);

  // Once it is free again, the dry run runs, and leaves nothing there either.
  ToolRun free = zrvtool({"turn", "--dry-run", dir()});
  EXPECT_EQ(free.status, 0) << free.err;
  EXPECT_TRUE(std::filesystem::is_empty(temporary));
}

}  // namespace
}  // namespace zorvik::testing
