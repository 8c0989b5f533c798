// zrvtool check: what it says about a game, held against what a real turn
// then does with it.
#include <filesystem>
#include <functional>
#include <tuple>

#include "platform/platform_conventions.h"
#include "support/foundation_helpers.h"
#include "support/tool_test.h"
#include "support/turn_outcome.h"

namespace zorvik::testing {
namespace {

using Json = nlohmann::ordered_json;

class CheckTest : public ToolTest {
 protected:
  // Every file of a busy game: an order, both ship rules on, a ship of the
  // jumping hull, cloak flags and marks.
  void writeHealthyGame() {
    placeStadiumOrder();
    game.config.birdmenCloakFreighters = 1;
    game.config.randomJumpHull = 15;
    game.ship(9).hullNumber = 15;
    game.writeAll();
    game.writeCloakFlags();
    game.writeCloakMarks();
  }

  // Whether a real turn on the game as it stands now gets to its log entry.
  bool realTurnCompletes() {
    auto log = [&] { return gamekit::readBytes(gamekit::findIgnoringCase(gameDirectory, "ZORVIK.LOG")).size(); };
    std::size_t before = log();
    runTurn();
    return log() > before;
  }

  static const Json& row(const Json& facts, const std::string& name) {
    for (const Json& file : facts["files"]) {
      if (file["name"] == name) return file;
    }
    throw std::runtime_error("no row " + name);
  }
};

TEST_F(CheckTest, HealthyGameRunsAndEveryFileIsShown) {
  writeHealthyGame();

  ToolRun text = zrvtool({"check", dir()});

  EXPECT_EQ(text.status, 0);
  EXPECT_EQ(text.out,
            "file          found as      bytes  expected           verdict\n"
            "ZORVIK.DAT    ZORVIK.DAT     6000  6000               ok: passes the parity check\n"
            "ZORVIK.CFG    ZORVIK.CFG       50  50                 ok: the configuration\n"
            "ZORVIK2.DAT   ZORVIK2.DAT    1000  1000               ok: the robotic factories\n"
            "PDATA.HST     PDATA.HST     42512  at least 42502     ok: the host's 500 planets\n"
            "MESSPNT.TMP   -                 -  2 + 8 per message  ok: no messages yet (the first message creates it)\n"
            "MESS.TMP      -                 -  any                ok: no messages yet\n"
            "SHIP.HST      SHIP.HST      53511  at least 53502     ok: the host's 500 ships\n"
            "HULLSPEC.DAT  HULLSPEC.DAT   1200  at least 10        ok: the turn uses this copy\n"
            "SCD.HST       SCD.HST        1000  at least 1000      ok: the cloak flags\n"
            "CLOAKC.HST    CLOAKC.HST     1000  any                ok: the cloak marks\n"
            "SHIPXY.HST    SHIPXY.HST     4000  at least 4000      ok: the ships' positions\n"
            "ZORVIK.LOG    -                 -  any                ok: none yet (the turn creates it)\n"
            "ZORVIK.JNL    -                 -  none               ok: absent (a turn keeps it only while it runs)\n"
            "A turn would run.\n");

  ToolRun json = zrvtool({"check", "--json", dir()});

  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(json.json(), Json::parse(R"js({"files": [
      {"name":"ZORVIK.DAT","entry":"ZORVIK.DAT","otherEntries":[],"size":6000,"expected":"6000","level":"ok","text":"passes the parity check"},
      {"name":"ZORVIK.CFG","entry":"ZORVIK.CFG","otherEntries":[],"size":50,"expected":"50","level":"ok","text":"the configuration"},
      {"name":"ZORVIK2.DAT","entry":"ZORVIK2.DAT","otherEntries":[],"size":1000,"expected":"1000","level":"ok","text":"the robotic factories"},
      {"name":"PDATA.HST","entry":"PDATA.HST","otherEntries":[],"size":42512,"expected":"at least 42502","level":"ok","text":"the host's 500 planets"},
      {"name":"MESSPNT.TMP","entry":null,"otherEntries":[],"size":null,"expected":"2 + 8 per message","level":"ok","text":"no messages yet (the first message creates it)"},
      {"name":"MESS.TMP","entry":null,"otherEntries":[],"size":null,"expected":"any","level":"ok","text":"no messages yet"},
      {"name":"SHIP.HST","entry":"SHIP.HST","otherEntries":[],"size":53511,"expected":"at least 53502","level":"ok","text":"the host's 500 ships"},
      {"name":"HULLSPEC.DAT","entry":"HULLSPEC.DAT","otherEntries":[],"size":1200,"expected":"at least 10","level":"ok","text":"the turn uses this copy"},
      {"name":"SCD.HST","entry":"SCD.HST","otherEntries":[],"size":1000,"expected":"at least 1000","level":"ok","text":"the cloak flags"},
      {"name":"CLOAKC.HST","entry":"CLOAKC.HST","otherEntries":[],"size":1000,"expected":"any","level":"ok","text":"the cloak marks"},
      {"name":"SHIPXY.HST","entry":"SHIPXY.HST","otherEntries":[],"size":4000,"expected":"at least 4000","level":"ok","text":"the ships' positions"},
      {"name":"ZORVIK.LOG","entry":null,"otherEntries":[],"size":null,"expected":"any","level":"ok","text":"none yet (the turn creates it)"},
      {"name":"ZORVIK.JNL","entry":null,"otherEntries":[],"size":null,"expected":"none","level":"ok","text":"absent (a turn keeps it only while it runs)"}],
    "hullspec": {"used": true, "where": "game directory", "entry": "HULLSPEC.DAT", "size": 1200},
    "findings": [], "turnWouldRun": true, "outboxTorn": false, "failureNumber": null})js"));
  EXPECT_TRUE(realTurnCompletes());
}

// Each case changes the healthy game; check must name the problem, and a
// turn must stop exactly where check says it would.
TEST_F(CheckTest, EveryWarningAndStopIsNamedAndMatchesWhatTheTurnDoes) {
  struct Case {
    const char* label;
    std::function<void()> change;
    std::string row;  // "" for a finding of the whole game
    std::string level;
    std::string text;  // the start of the verdict
    int failure = 0;   // the error number the turn ends with, if any
  };
  auto counts = [&](int buildingCounts, int factoryFlags) {
    std::vector<std::int16_t> entries(3000, 0);
    std::fill_n(entries.begin(), buildingCounts, 100);
    gamekit::writeBytes(pathOf("ZORVIK.DAT"), int16Bytes(entries));
    std::vector<std::int16_t> flags(500, 0);
    std::fill_n(flags.begin(), factoryFlags, 100);
    gamekit::writeBytes(pathOf("ZORVIK2.DAT"), int16Bytes(flags));
  };
  auto outbox = [&](int count, int entries) {
    std::vector<std::int16_t> index{static_cast<std::int16_t>(count)};
    for (int n = 0; n < entries; ++n) index.insert(index.end(), {1, 1, 0, 0});
    gamekit::writeBytes(pathOf("MESSPNT.TMP"), int16Bytes(index));
  };
  auto config = [&](const std::function<void(AddonConfig&)>& edit) {
    edit(game.config);
    game.writeConfig();
  };
  const std::vector<Case> cases = {
      {"every cost 0", [&] { config([](AddonConfig& c) { c = AddonConfig{}; c.birdmenCloakFreighters = 1; }); }, "",
       "warning", "every cost is 0: every building is free"},
      {"no effect", [&] { config([](AddonConfig& c) { c.stadiumEffect = 0; c.roboticFactoryProduces = 0; }); }, "",
       "warning", "with an effect of 0, these do nothing: stadium, robotic factory"},
      {"no configuration", [&] { std::filesystem::remove(pathOf("ZORVIK.CFG")); }, "ZORVIK.CFG", "warning",
       "missing: the turn creates it with every cost and effect 0"},
      {"older configuration", [&] { gamekit::writeBytes(pathOf("ZORVIK.CFG"), patternBytes(40)); }, "ZORVIK.CFG",
       "note", "the older layout"},
      {"long configuration", [&] { gamekit::writeBytes(pathOf("ZORVIK.CFG"), patternBytes(52)); }, "ZORVIK.CFG",
       "warning", "more than 50 bytes: every turn shows \" WRONG SIZE ( 52) !\""},
      {"jump hull without ships", [&] { config([](AddonConfig& c) { c.randomJumpHull = 33; }); }, "", "warning",
       "randomJumpHull is 33, but no ship has that hull"},
      {"switch neither 0 nor 1", [&] { config([](AddonConfig& c) { c.birdmenCloakFreighters = 2; }); }, "", "warning",
       "birdmenCloakFreighters is 2, which lies outside its sensible range 0 ... 1: only 1 switches freighter "
       "cloaking on"},
      {"effect past what it raises", [&] { config([](AddonConfig& c) { c.stadiumEffect = 101; }); }, "", "warning",
       "stadiumEffect is 101, which lies outside its sensible range 0 ... 100: happiness never rises past 100"},
      {"family planning whose effect wraps",
       [&] { config([](AddonConfig& c) { c.maximumFamilyPlannings = 3; c.familyPlanningEffect = 12000; }); }, "",
       "warning", "maximumFamilyPlannings 3 times familyPlanningEffect 12000 passes 32767: on a planet with more "
       "than 2 centers their effect wraps below 0"},
      {"cost that pays", [&] { config([](AddonConfig& c) { c.schoolCostMc = -1; }); }, "", "warning",
       "schoolCostMc is -1, which lies outside its sensible range 0 ... 32767: a negative cost pays"},
      // "c" stands for every confirmation, "con" and "clk"; "stsx" is no code of the list's.
      {"special codes without some of the turn's",
       [&] { gamekit::writeBytes(pathOf("xtrfcode.txt"), textBytes("lfm md c bst btp bmr bns brf\nbnu bfp stsx noc CLK\n")); },
       "", "warning", "xtrfcode.txt lacks codes that a turn acts on, so the host may match them like any other code: "
       "sts STS (zrvsetup adds them)"},
      {"1213 counts above 99", [&] { counts(1213, 0); }, "", "warning", "1213 counts above 99 (1213 in ZORVIK.DAT, 0 in"},
      {"1214 counts above 99", [&] { counts(1214, 0); }, "", "stop", "1214 counts above 99", 5},
      {"a factory flag tips it over", [&] { counts(1213, 1); }, "", "stop", "1214 counts above 99 (1213 in ZORVIK.DAT, 1 in", 5},
      {"outbox near its limit", [&] { outbox(31768, 31768); }, "MESSPNT.TMP", "warning",
       "31768 messages, within 1000 of its limit"},
      {"full outbox", [&] { outbox(32767, 32767); }, "MESSPNT.TMP", "stop", "32767 messages, the most it can hold", 63},
      {"damaged outbox", [&] { outbox(3, 2); }, "MESSPNT.TMP", "stop",
       "damaged: it counts 3 messages but holds entries for 2: a turn that sends a message ends with failure 63", 63},
      {"outbox entry whose text ends past 2^31",
       [&] {
         gamekit::writeBytes(pathOf("MESSPNT.TMP"), int16Bytes({1, 1, -17, 32767, 77}));  // starts at 2147483631
         gamekit::writeBytes(pathOf("MESS.TMP"), patternBytes(10));
       },
       "", "stop", "the turn ends with failure 63", 63},
      {"outbox index one byte short",
       [&] {
         Bytes index = int16Bytes({2, 1, 1, 0, 5, 2, 6, 0, 5});
         index.pop_back();
         gamekit::writeBytes(pathOf("MESSPNT.TMP"), index);
         gamekit::writeBytes(pathOf("MESS.TMP"), patternBytes(14));
       },
       "MESSPNT.TMP", "warning", "damaged: "},
      {"a directory for a hull file the turn never opens",
       [&] {
         std::filesystem::remove(pathOf("HULLSPEC.DAT"));
         std::filesystem::create_directory(pathOf("HULLSPEC.DAT"));
       },
       "HULLSPEC.DAT", "warning", "a directory where the file belongs"},
      {"outbox texts missing", [&] { outbox(2, 2); }, "MESS.TMP", "warning", "missing, though the index lists messages"},
      {"not set up", [&] { std::filesystem::remove(pathOf("ZORVIK.DAT")); }, "ZORVIK.DAT", "stop",
       "the game is not set up"},
      {"played, its tables lost",
       [&] {
         runTurn();
         std::filesystem::remove(pathOf("ZORVIK.DAT"));
       },
       "ZORVIK.DAT", "stop",
       "the turn stops at its parity check with \"You must run ZRVSETUP.exe first !\"; the game has played "
       "(ZORVIK.LOG holds entries of played turns, the last of 12-21-2024, and 1 planet carries a building's "
       "confirmation code (cst 1)), but ZORVIK.DAT is missing"},
      {"played, its tables lost, the turn's finding",
       [&] {
         runTurn();
         std::filesystem::remove(pathOf("ZORVIK.DAT"));
       },
       "", "stop",
       pathOf("ZORVIK.DAT") + ": the turn stops at its parity check: missing or under 2 bytes in a game that has "
                              "played: put the tables back from a backup, or start its buildings afresh with "
                              "zrvsetup --empty-tables"},
      {"played, its factory table lost",
       [&] {
         runTurn();
         std::filesystem::remove(pathOf("ZORVIK2.DAT"));
       },
       "ZORVIK2.DAT", "warning", "missing: the turn creates it with no robotic factory; the game has played"},
      {"not set up, no planet file",
       [&] {
         std::filesystem::remove(pathOf("ZORVIK.DAT"));
         std::filesystem::remove(pathOf("PDATA.HST"));
       },
       "ZORVIK.DAT", "stop", "the game is not set up: the turn stops at its parity check with \"You must run "
       "ZRVSETUP.exe first !\"; and no PDATA.HST is here, so zrvsetup refuses the directory unless given --without-pdata"},
      {"damaged data file", [&] { gamekit::writeBytes(pathOf("ZORVIK.DAT"), patternBytes(5999)); }, "ZORVIK.DAT",
       "stop", "fails the parity check"},
      // The turn's own finding names the file once, in the tool's words.
      {"damaged data file, the turn's finding", [&] { gamekit::writeBytes(pathOf("ZORVIK.DAT"), patternBytes(5999)); },
       "", "stop", pathOf("ZORVIK.DAT") + ": the turn stops at its parity check: not 6000 bytes;"},
      {"short factory file", [&] { gamekit::writeBytes(pathOf("ZORVIK2.DAT"), patternBytes(10)); }, "ZORVIK2.DAT",
       "warning", "shorter than 1000 bytes: the turn writes it afresh"},
      {"no factory file", [&] { std::filesystem::remove(pathOf("ZORVIK2.DAT")); }, "ZORVIK2.DAT", "note",
       "missing: the turn creates it"},
      {"no planet file", [&] { std::filesystem::remove(pathOf("PDATA.HST")); }, "PDATA.HST", "stop",
       "missing: a turn ends with failure 53", 53},
      {"short planet file", [&] { gamekit::writeBytes(pathOf("PDATA.HST"), patternBytes(42501)); }, "PDATA.HST",
       "stop", "shorter than its 500 planet records: a turn ends with failure 62", 62},
      {"directory for a state file",
       [&] {
         std::filesystem::remove(pathOf("ZORVIK2.DAT"));
         std::filesystem::create_directory(pathOf("ZORVIK2.DAT"));
       },
       "ZORVIK2.DAT", "stop", "a directory where the file belongs: a turn ends with failure 75", 75},
      {"short ship file", [&] { gamekit::writeBytes(pathOf("SHIP.HST"), patternBytes(100)); }, "SHIP.HST", "note",
       "shorter than its 500 ship records"},
      {"no hull file anywhere", [&] { std::filesystem::remove(pathOf("HULLSPEC.DAT")); }, "HULLSPEC.DAT", "warning",
       "missing: the turn reads HULLSPEC.DAT in the current directory, which is missing too"},
      {"hull file in the current directory",
       [&] {
         gamekit::writeBytes(pathOf("HULLSPEC.DAT"), patternBytes(9));
         gamekit::writeBytes(currentDirectory + "HULLSPEC.DAT", patternBytes(200));
       },
       "HULLSPEC.DAT", "warning", "shorter than 10 bytes: the turn deletes it and reads the one in the current directory"},
      {"lower-case host files",
       [&] {
         std::filesystem::rename(pathOf("PDATA.HST"), pathOf("pdata.hst"));
         std::filesystem::rename(pathOf("SHIP.HST"), pathOf("Ship.Hst"));
       },
       "PDATA.HST", "ok", "the host's 500 planets"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove_all(gameDirectory);
    std::filesystem::create_directory(gameDirectory);
    std::filesystem::remove(currentDirectory + "HULLSPEC.DAT");
    game.config = gamekit::typicalConfig();
    writeHealthyGame();
    c.change();

    ToolRun run = zrvtool({"check", "--json", dir()});

    Json facts = run.json();
    const Json* said = nullptr;
    if (c.row.empty()) {
      for (const Json& finding : facts["findings"]) {
        if (finding["text"].get<std::string>().starts_with(c.text)) said = &finding;
      }
    } else {
      said = &row(facts, c.row);
    }
    ASSERT_NE(said, nullptr) << facts.dump(2);
    EXPECT_EQ((*said)["level"], c.level) << facts.dump(2);
    EXPECT_TRUE((*said)["text"].get<std::string>().starts_with(c.text)) << (*said)["text"];
    bool runs = c.level != "stop";
    EXPECT_EQ(facts["turnWouldRun"], runs);
    EXPECT_EQ(run.status, runs ? 0 : 1);
    std::size_t shown = console.text().size();
    EXPECT_EQ(realTurnCompletes(), runs) << console.text();
    std::string errorLine = " Error nr. " + consoleNumber(c.failure);
    EXPECT_EQ(console.text().find(errorLine, shown) != std::string::npos, c.failure != 0) << console.text().substr(shown);
  }
}

// However it came about, an outbox whose texts overlap or lie past the end of
// MESS.TMP would reach the players torn: a stop for the host, though the turn
// itself runs.
TEST_F(CheckTest, TornOrOverlappingOutboxIsAStop) {
  const std::vector<std::tuple<const char*, std::vector<std::int16_t>, std::size_t, std::string>> cases = {
      {"texts that overlap", {2, 1, 1, 0, 10, 8, 6, 0, 5}, 20,
       "the outbox is torn: the text of message 2 overlaps the text of the message before it in MESS.TMP"},
      {"an entry past the end of MESS.TMP", {2, 1, 1, 0, 5, 2, 6, 0, 9}, 10,
       "the outbox is torn: the index places texts up to byte 14 of MESS.TMP, beyond its end (10 bytes)"},
  };
  for (const auto& [label, index, textBytes, said] : cases) {
    SCOPED_TRACE(label);
    writeHealthyGame();
    gamekit::writeBytes(pathOf("MESSPNT.TMP"), int16Bytes(index));
    gamekit::writeBytes(pathOf("MESS.TMP"), patternBytes(textBytes));

    ToolRun run = zrvtool({"check", dir()});

    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("stop: " + said), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("A turn would run, but the host would deliver torn messages"), std::string::npos);
    EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
  }
}

TEST_F(CheckTest, FilesAreFoundInAnyLetterCaseAndOtherVariantsAreShown) {
  writeHealthyGame();
  if (kNativePaths.capitals) {
    // Where names ignore case, a file in lower case is the file itself.
    std::filesystem::rename(pathOf("PDATA.HST"), pathOf("pdata.hst"));
    Json facts = zrvtool({"check", "--json", dir()}).json();
    EXPECT_EQ(row(facts, "PDATA.HST")["size"], 42512);
    EXPECT_EQ(row(facts, "PDATA.HST")["otherEntries"], Json::array());
    return;
  }
  gamekit::writeBytes(pathOf("pdata.hst"), patternBytes(3));

  Json facts = zrvtool({"check", "--json", dir()}).json();

  EXPECT_EQ(row(facts, "PDATA.HST")["entry"], "PDATA.HST");
  EXPECT_EQ(row(facts, "PDATA.HST")["otherEntries"], Json::array({"pdata.hst"}));
  // The other name goes behind the verdict: the columns stay where they were.
  std::string text = zrvtool({"check", dir()}).out;
  EXPECT_NE(text.find("file          found as      bytes  expected           verdict\n"
                      "ZORVIK.DAT    ZORVIK.DAT     6000  6000               ok: passes the parity check\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("PDATA.HST     PDATA.HST     42512  at least 42502     ok: the host's 500 planets (also pdata.hst, "
                      "which the turn does not use)\n"),
            std::string::npos)
      << text;
  std::filesystem::remove(pathOf("PDATA.HST"));
  facts = zrvtool({"check", "--json", dir()}).json();
  EXPECT_EQ(row(facts, "PDATA.HST")["entry"], "pdata.hst");
  EXPECT_EQ(row(facts, "PDATA.HST")["level"], "stop");
}

// A journal the turn cannot use stops it; check says so as the turn does.
TEST_F(CheckTest, DamagedJournalIsAStopWithTheTurnsOwnWords) {
  writeHealthyGame();
  gamekit::writeBytes(pathOf("ZORVIK.JNL"), patternBytes(64));

  ToolRun run = zrvtool({"check", dir()});
  std::string real = runTurn();

  EXPECT_EQ(run.status, 1);
  TurnOutcome outcome = outcomeOf(lastOutcome());
  ASSERT_TRUE(outcome.failure) << real;
  EXPECT_NE(run.out.find("stop: the turn ends with failure " + std::to_string(*outcome.failure)), std::string::npos)
      << run.out;
  EXPECT_NE(run.err.find("ZORVIK.JNL"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace zorvik::testing
