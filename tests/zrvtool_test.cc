// zrvtool's readers on a known game: whole outputs, text and JSON, and every
// way a missing or damaged file is told.
#include <algorithm>
#include <filesystem>

#include "commands/show/show_log.h"
#include "gamefiles/log_contents.h"
#include "hostfiles/message_outbox.h"
#include "run/licence.h"
#include "support/foundation_helpers.h"
#include "support/tool_test.h"

namespace zorvik::testing {
namespace {

using Json = nlohmann::ordered_json;

// Runs zrvtool's commands against a game directory that each test fills itself, then compares exit
// status, stdout, stderr and JSON with whole expected texts. The two fixture methods supply the
// richer games: one writes tables with values out of range, the other plays two turns so that the
// outbox and the log have contents. Changes to the game object reach the tool only once they are
// written to disk, so a test writes first and runs the tool afterwards. Bytes that damage a file
// go in after the game is written, or the game's own version would replace them. Status 0 covers
// output with warnings, 1 a file or directory that cannot be used, and 2 bad usage.
class ZrvtoolTest : public ToolTest {
 protected:
  // A configuration with a switch value that shows nothing, and tables with
  // a value on each side of the valid range, buildings on unowned planets
  // and a factory flag for a planet id that no record carries.
  void writeKnownTables() {
    // Both values lie just outside what the config listing calls sensible, 2 against 0 ... 1 and
    // -3 against 0 ... 20, so each must bring one warning while the command still succeeds.
    game.config.birdmenCloakFreighters = 2;
    game.config.randomJumpHull = -3;
    game.planet(12).owner = 4;
    game.planet(13).owner = 4;
    // Planets 12 and 13 have an owner, so what is warned about there depends on the counts alone:
    // 1 and 2 pass, while 150 exceeds the limit of 99.
    game.buildings.count(12, BuildingKind::stadium) = 1;
    game.buildings.count(13, BuildingKind::miningResearchCenter) = 2;
    game.buildings.count(13, BuildingKind::familyPlanningCenter) = 150;
    // Planets 40 and 41 are left without an owner. The count 1 is valid, so record 40 is warned
    // about once, for its owner; the -2 gives record 41 two warnings, one for the count and one
    // for the owner.
    game.buildings.count(40, BuildingKind::themePark) = 1;
    game.buildings.count(41, BuildingKind::nativeSchool) = -2;
    game.factories.setFlag(13, 1);
    game.factories.setFlag(77, 120);
    // Record 77 now carries id 177, which leaves the flag stored for planet 77 without a record.
    // It gets no row in the listing, yet it still counts in the factory total and has its own
    // warnings.
    game.planet(77).planetId = 177;
    game.writeAll();
  }

  // Two turns on a known game: a stadium order, "con" from player 2 in the
  // first turn only, and "STS" on a planet with a theme park.
  void playTwoTurns() {
    placeStadiumOrder();
    game.planet(30).owner = 2;
    // The turn answers "con" with the configuration in two messages to the planet's owner, here
    // player 2. They become messages 1 and 2 of the outbox.
    game.planet(30).friendlyCode.set("con");
    game.planet(31).owner = 2;
    game.planet(31).friendlyCode.set("STS");
    // The code "STS" and the theme park both stay in place for the second turn, so planet 31 is
    // reported twice, as messages 4 and 5.
    game.buildings.count(31, BuildingKind::themePark) = 1;
    game.writeAll();
    runTurn();
    // The log takes its date from this clock. Moving it one day on gives the two entries different
    // dates, 12-21-2024 and 12-22-2024, so that a test can tell which one it was given.
    clock.date = {2024, 12, 22};
    game.planet(30).friendlyCode.set("noc");
    // Only the planet file is written again. The building and configuration files stay as the
    // first turn left them.
    game.writePlanetFile();
    runTurn();
  }
};

TEST_F(ZrvtoolTest, ConfigShowsEveryFieldByNameWithWhatPlayersSee) {
  writeKnownTables();

  ToolRun text = zrvtool({"config", dir()});

  // Values out of range are no failure: the status stays 0, stderr stays empty, and the warnings
  // follow the table on stdout.
  EXPECT_EQ(text.status, 0);
  EXPECT_EQ(text.err, "");
  // The last column is the line a player would read. For birdmenCloakFreighters the value 2 is
  // neither on nor off, so the label stands there with nothing after it, while randomJumpHull
  // shows its -3 as it is. A warning repeats the field's name and value in front of the range.
  EXPECT_EQ(text.out,
            "ZORVIK.CFG: 50 bytes\n"
            "field                       value     sensible  players see\n"
            "stadiumCostSupplies           100  0 ... 32767  Stadium cost supplies: 100\n"
            "stadiumCostMc                 200  0 ... 32767  Stadium cost mc: 200\n"
            "stadiumEffect                   3    0 ... 100  Stadium effect: 3\n"
            "themeParkCostSupplies         150  0 ... 32767  Theme park cost supplies: 150\n"
            "themeParkCostMc               250  0 ... 32767  Theme park cost mc: 250\n"
            "themeParkEffect                 4    0 ... 100  Theme park effect: 4\n"
            "miningResearchCostSupplies    300  0 ... 32767  Mining research cost supplies: 300\n"
            "miningResearchCostMc          400  0 ... 32767  Mining research cost mc: 400\n"
            "miningResearchEffect            5    0 ... 100  Mining research effect: 5\n"
            "maximumMiningResearch           5     0 ... 99  Maximum mining research: 5\n"
            "schoolCostSupplies            120  0 ... 32767  School cost supplies: 120\n"
            "schoolCostMc                  220  0 ... 32767  School cost mc: 220\n"
            "schoolEffect                    3      0 ... 9  School effect: 3\n"
            "universityCostSupplies        500  0 ... 32767  University cost supplies: 500\n"
            "universityCostMc              600  0 ... 32767  University cost mc: 600\n"
            "universityEffect                5      0 ... 9  University effect: 5\n"
            "familyPlanningCostSupplies    700  0 ... 32767  Family planning cost supplies: 700\n"
            "familyPlanningCostMc          800  0 ... 32767  Family planning cost mc: 800\n"
            "familyPlanningEffect         1000  0 ... 32767  Family planning effect: 1000\n"
            "maximumFamilyPlannings          1     0 ... 99  Maximum family plannings: 1\n"
            "roboticFactoryCostSupplies   1500  0 ... 32767  Robotic factory cost supplies: 1500\n"
            "roboticFactoryCostMc         1500  0 ... 32767  Robotic factory cost mc: 1500\n"
            "roboticFactoryProduces        100  0 ... 32767  Robotic factory produces: 100\n"
            "birdmenCloakFreighters          2      0 ... 1  Birdmen cloak freighters:\n"
            "randomJumpHull                 -3     0 ... 20  Random jump: hull #-3\n"
            "warning: birdmenCloakFreighters 2 lies outside its sensible range 0 ... 1: only 1 switches freighter "
            "cloaking on and 0 off; any other value is off and shows the players nothing after its label\n"
            "warning: randomJumpHull -3 lies outside its sensible range 0 ... 20: 0 switches the random jump off, and a "
            "negative value does no more\n");

  ToolRun json = zrvtool({"config", "--json", dir()});

  EXPECT_EQ(json.status, 0);
  // The 25 fields take two bytes each, so offsets run from 0 to 48 and the size is 50. Unlike the
  // text table, "shown" keeps the space after an empty label, and "outOfRange" holds the warning
  // without name and value. An ordered_json compares its keys in sequence, so the order of the
  // keys is checked as well.
  EXPECT_EQ(json.json(), Json::parse(R"js({
    "file": "ZORVIK.CFG", "size": 50, "layout": "current", "note": null,
    "fields": [
      {"name":"stadiumCostSupplies","offset":0,"value":100,"label":"Stadium cost supplies: ","shown":"Stadium cost supplies: 100","lowest":0,"highest":32767,"outOfRange":null},
      {"name":"stadiumCostMc","offset":2,"value":200,"label":"Stadium cost mc: ","shown":"Stadium cost mc: 200","lowest":0,"highest":32767,"outOfRange":null},
      {"name":"stadiumEffect","offset":4,"value":3,"label":"Stadium effect: ","shown":"Stadium effect: 3","lowest":0,"highest":100,"outOfRange":null},
      {"name":"themeParkCostSupplies","offset":6,"value":150,"label":"Theme park cost supplies: ","shown":"Theme park cost supplies: 150","lowest":0,"highest":32767,"outOfRange":null},
      {"name":"themeParkCostMc","offset":8,"value":250,"label":"Theme park cost mc: ","shown":"Theme park cost mc: 250","lowest":0,"highest":32767,"outOfRange":null},
      {"name":"themeParkEffect","offset":10,"value":4,"label":"Theme park effect: ","shown":"Theme park effect: 4","lowest":0,"highest":100,"outOfRange":null},
      {"name":"miningResearchCostSupplies","offset":12,"value":300,"label":"Mining research cost supplies: ","shown":"Mining research cost supplies: 300","lowest":0,"highest":32767,"outOfRange":null},
      {"name":"miningResearchCostMc","offset":14,"value":400,"label":"Mining research cost mc: ","shown":"Mining research cost mc: 400","lowest":0,"highest":32767,"outOfRange":null},
      {"name":"miningResearchEffect","offset":16,"value":5,"label":"Mining research effect: ","shown":"Mining research effect: 5","lowest":0,"highest":100,"outOfRange":null},
      {"name":"maximumMiningResearch","offset":18,"value":5,"label":"Maximum mining research: ","shown":"Maximum mining research: 5","lowest":0,"highest":99,"outOfRange":null},
      {"name":"schoolCostSupplies","offset":20,"value":120,"label":"School cost supplies: ","shown":"School cost supplies: 120","lowest":0,"highest":32767,"outOfRange":null},
      {"name":"schoolCostMc","offset":22,"value":220,"label":"School cost mc: ","shown":"School cost mc: 220","lowest":0,"highest":32767,"outOfRange":null},
      {"name":"schoolEffect","offset":24,"value":3,"label":"School effect: ","shown":"School effect: 3","lowest":0,"highest":9,"outOfRange":null},
      {"name":"universityCostSupplies","offset":26,"value":500,"label":"University cost supplies: ","shown":"University cost supplies: 500","lowest":0,"highest":32767,"outOfRange":null},
      {"name":"universityCostMc","offset":28,"value":600,"label":"University cost mc: ","shown":"University cost mc: 600","lowest":0,"highest":32767,"outOfRange":null},
      {"name":"universityEffect","offset":30,"value":5,"label":"University effect: ","shown":"University effect: 5","lowest":0,"highest":9,"outOfRange":null},
      {"name":"familyPlanningCostSupplies","offset":32,"value":700,"label":"Family planning cost supplies: ","shown":"Family planning cost supplies: 700","lowest":0,"highest":32767,"outOfRange":null},
      {"name":"familyPlanningCostMc","offset":34,"value":800,"label":"Family planning cost mc: ","shown":"Family planning cost mc: 800","lowest":0,"highest":32767,"outOfRange":null},
      {"name":"familyPlanningEffect","offset":36,"value":1000,"label":"Family planning effect: ","shown":"Family planning effect: 1000","lowest":0,"highest":32767,"outOfRange":null},
      {"name":"maximumFamilyPlannings","offset":38,"value":1,"label":"Maximum family plannings: ","shown":"Maximum family plannings: 1","lowest":0,"highest":99,"outOfRange":null},
      {"name":"roboticFactoryCostSupplies","offset":40,"value":1500,"label":"Robotic factory cost supplies: ","shown":"Robotic factory cost supplies: 1500","lowest":0,"highest":32767,"outOfRange":null},
      {"name":"roboticFactoryCostMc","offset":42,"value":1500,"label":"Robotic factory cost mc: ","shown":"Robotic factory cost mc: 1500","lowest":0,"highest":32767,"outOfRange":null},
      {"name":"roboticFactoryProduces","offset":44,"value":100,"label":"Robotic factory produces: ","shown":"Robotic factory produces: 100","lowest":0,"highest":32767,"outOfRange":null},
      {"name":"birdmenCloakFreighters","offset":46,"value":2,"label":"Birdmen cloak freighters: ","shown":"Birdmen cloak freighters: ","lowest":0,"highest":1,
       "outOfRange":"lies outside its sensible range 0 ... 1: only 1 switches freighter cloaking on and 0 off; any other value is off and shows the players nothing after its label"},
      {"name":"randomJumpHull","offset":48,"value":-3,"label":"Random jump: hull #","shown":"Random jump: hull #-3","lowest":0,"highest":20,
       "outOfRange":"lies outside its sensible range 0 ... 20: 0 switches the random jump off, and a negative value does no more"}
    ]})js"));
}

TEST_F(ZrvtoolTest, ConfigOfTheOlderLayoutShowsWhatTheNextTurnMakesOfIt) {
  // Twenty values of two bytes make the 40 bytes of the older layout. Because every one of them is
  // 7, a field that shows another number must have been filled in by the upgrade and not read from
  // the file.
  gamekit::writeBytes(pathOf("ZORVIK.CFG"), int16Bytes(std::vector<std::int16_t>(20, 7)));

  Json facts = zrvtool({"config", "--json", dir()}).json();

  EXPECT_EQ(facts["layout"], "old");
  EXPECT_EQ(facts["note"], "the older layout of 40 bytes: the next turn upgrades it to 50 bytes with these values");
  EXPECT_EQ(facts["fields"][0]["value"], 7);
  EXPECT_EQ(facts["fields"][9]["name"], "maximumMiningResearch");
  // This field shows 5 and not 7, so it comes from the upgrade's own values, as does the 100 of
  // field 22.
  EXPECT_EQ(facts["fields"][9]["value"], 5);
  EXPECT_EQ(facts["fields"][22]["value"], 100);  // roboticFactoryProduces
  // Field 24 lies at offset 48 in the current layout, beyond the end of a file of 40 bytes. Its 7
  // shows that the older values are moved to their new places and not simply read at the new
  // offsets.
  EXPECT_EQ(facts["fields"][24]["value"], 7);
  EXPECT_EQ(bytesOf("ZORVIK.CFG").size(), 40u);  // looked at, not upgraded
}

TEST_F(ZrvtoolTest, BuildingsListEveryPlanetWithAnythingAndWarnWhatTheNextTurnChanges) {
  writeKnownTables();
  // The order counts, because both outputs are compared whole: planets come by record, a bad count
  // before the missing owner, and the factory flags last. The replacements differ by kind: 150
  // family planning centers become 20, a flag of 120 becomes 5, and a negative count becomes 0.
  const std::vector<std::string> warnings = {
      "record 13 (planet 13): family planning center count 150 is outside 0 ... 99; the next turn notes it in the "
      "log and saves 20 in its place",
      "record 40 (planet 40) has no owner: the next turn removes its buildings and its robotic factory",
      "record 41 (planet 41): native school count -2 is outside 0 ... 99; the next turn takes it as 0",
      "record 41 (planet 41) has no owner: the next turn removes its buildings and its robotic factory",
      "planet 77: robotic factory flag 120 is outside 0 ... 99; the next turn notes it in the log and saves 5 in its "
      "place",
      "planet 77: a robotic factory flag, but no planet record has that planet id",
  };

  ToolRun text = zrvtool({"buildings", dir()});

  EXPECT_EQ(text.status, 0);
  // The rows and totals show what the file holds now, so the 150 is not yet cut to 20. The
  // negative school count adds nothing to its total, which is 0 and not -2. The factory total
  // counts flags instead of adding them up: 1 on planet 13 and 120 on planet 77 make 2.
  std::string expected =
      "record  planet  owner  stadium  theme park  mining  school  university  family  factory\n"
      "    12      12      4        1           0       0       0           0       0        0\n"
      "    13      13      4        0           0       2       0           0     150        1\n"
      "    40      40      0        0           1       0       0           0       0        0\n"
      "    41      41      0        0           0       0      -2           0       0        0\n"
      " total                       1           1       2       0           0     150        2\n"
      "(mining: mining research centers; family: family planning centers; factory: robotic factory)\n";
  for (const std::string& warning : warnings) expected += "warning: " + warning + "\n";
  EXPECT_EQ(text.out, expected);

  ToolRun json = zrvtool({"buildings", "--json", dir()});

  Json document = Json::parse(R"js({"planets": [
      {"record":12,"planetId":12,"owner":4,"stadium":1,"themePark":0,"miningResearchCenter":0,"nativeSchool":0,"nativeUniversity":0,"familyPlanningCenter":0,"roboticFactory":0},
      {"record":13,"planetId":13,"owner":4,"stadium":0,"themePark":0,"miningResearchCenter":2,"nativeSchool":0,"nativeUniversity":0,"familyPlanningCenter":150,"roboticFactory":1},
      {"record":40,"planetId":40,"owner":0,"stadium":0,"themePark":1,"miningResearchCenter":0,"nativeSchool":0,"nativeUniversity":0,"familyPlanningCenter":0,"roboticFactory":0},
      {"record":41,"planetId":41,"owner":0,"stadium":0,"themePark":0,"miningResearchCenter":0,"nativeSchool":-2,"nativeUniversity":0,"familyPlanningCenter":0,"roboticFactory":0}],
    "totals": {"stadium":1,"themePark":1,"miningResearchCenter":2,"nativeSchool":0,"nativeUniversity":0,"familyPlanningCenter":150,"roboticFactory":2}})js");
  // The warnings are added last because the tool's document has them after the totals, and the
  // comparison minds the order of keys.
  document["warnings"] = warnings;
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(json.json(), document);
}

TEST_F(ZrvtoolTest, SizesOfOneByteSayByte) {
  gamekit::writeBytes(pathOf("ZORVIK.CFG"), {7});
  gamekit::writeBytes(pathOf("ZORVIK.DAT"), {0});
  gamekit::writeBytes(pathOf("ZORVIK2.DAT"), {0});

  ToolRun config = zrvtool({"config", dir()});
  // Everything before the table's heading, which starts with "field", is compared. That leaves the
  // size line and the note, the two places where "1 byte" must be singular.
  EXPECT_EQ(config.out.substr(0, config.out.find("field")),
            "ZORVIK.CFG: 1 byte\n"
            "note: the older layout of 1 byte: the next turn upgrades it to 50 bytes with these values\n");

  // The buildings command fails without a planet file, so one is needed before the warnings can be
  // seen. Writing just this file leaves the two one-byte tables as they are.
  game.writePlanetFile();
  Json buildings = zrvtool({"buildings", "--json", dir()}).json();
  EXPECT_EQ(buildings["warnings"], Json::parse(R"js([
      "ZORVIK.DAT: 1 byte, not 6000: the next turn stops at its parity check",
      "ZORVIK2.DAT: 1 byte, not 1000: the next turn writes it afresh, forgetting every robotic factory"])js"));

  // A planet file too short to read is an error on stderr, where a building or factory table of
  // the wrong size only brings a warning. The expected path begins at GAME because withoutRoot
  // takes the test's own root directory out of the message.
  gamekit::writeBytes(pathOf("PDATA.HST"), {0});
  EXPECT_EQ(withoutRoot(zrvtool({"buildings", dir()}).err),
            "zrvtool: GAME/PDATA.HST: damaged: 1 byte, where the host's planet file holds at least 42502\n");
}

TEST_F(ZrvtoolTest, BuildingsWarnAboutTableFilesOfTheWrongSize) {
  // The planet needs an owner, or its building would add a warning of its own to the two about the
  // files.
  game.planet(1).owner = 2;
  game.writeAll();
  // This must follow writeAll, which would otherwise replace the short file. The third value is
  // the mining count because the counts of a record stand in the order of the listing's columns:
  // stadium, theme park, mining.
  gamekit::writeBytes(pathOf("ZORVIK.DAT"), int16Bytes({0, 0, 1}));  // record 1 has a mining research center
  std::filesystem::remove(pathOf("ZORVIK2.DAT"));

  ToolRun run = zrvtool({"buildings", "--json", dir()});

  EXPECT_EQ(run.status, 0);
  Json facts = run.json();
  // The counts beyond the six bytes read as zero, so no other planet appears in the list.
  EXPECT_EQ(facts["planets"].size(), 1u);
  EXPECT_EQ(facts["planets"][0]["miningResearchCenter"], 1);
  EXPECT_EQ(facts["warnings"], Json::parse(R"js([
      "ZORVIK.DAT: 6 bytes, not 6000: the next turn stops at its parity check and moves it aside as a backup",
      "ZORVIK2.DAT: missing; the next turn creates it with no robotic factory"])js"));
}

TEST_F(ZrvtoolTest, MessagesShowEachBlockWithItsLinesAndFilterByPlayer) {
  playTwoTurns();
  // The same block is expected in the full listing and in the one filtered to player 4. It keeps
  // the number 3 in both, since messages are numbered by their place in the outbox and not by
  // their place in the output.
  const std::string stadium =
      "--- message 3 to player 4: (-ps012)\n"
      "<<< Planetary Status >>>\n"
      "\n"
      "Planet # 12 constructed a stadium.\n"
      "\n";
  // The header line is left out here because messages 4 and 5 differ only in their number.
  const std::string themePark =
      "<<< Planetary Status >>>\n"
      "\n"
      "Planet # 31\n"
      "\n"
      " - Theme park\n";

  ToolRun all = zrvtool({"messages", dir()});

  EXPECT_EQ(all.status, 0);
  // Messages 1 to 4 come from the first turn and message 5 from the second, so a turn adds to the
  // outbox and keeps what is there. With "noc" in place of "con", the second turn does not send
  // the configuration again.
  EXPECT_EQ(all.out,
            "--- message 1 to player 2: (-g0000)\n"
            "<<< Zorvik v1.5 config (1/2)>>>\n\n"
            "Stadium cost supplies: 100\nStadium cost mc: 200\nStadium effect: 3\n"
            "Theme park cost supplies: 150\nTheme park cost mc: 250\nTheme park effect: 4\n"
            "Mining research cost supplies: 300\nMining research cost mc: 400\nMining research effect: 5\n"
            "Maximum mining research: 5\n"
            "Robotic factory cost supplies: 1500\nRobotic factory cost mc: 1500\nRobotic factory produces: 100\n"
            "\n"
            "--- message 2 to player 2: (-g0000)\n"
            "<<< Zorvik v1.5 config (2/2)>>>\n\n"
            "School cost supplies: 120\nSchool cost mc: 220\nSchool effect: 3\n"
            "University cost supplies: 500\nUniversity cost mc: 600\nUniversity effect: 5\n"
            "Family planning cost supplies: 700\nFamily planning cost mc: 800\nFamily planning effect: 1000\n"
            "Maximum family plannings: 1\n"
            "Birdmen cloak freighters: no\n"
            "Random jump: hull #0\n"
            "\n" +
                stadium + "--- message 4 to player 2: (-ps031)\n" + themePark +
                "--- message 5 to player 2: (-ps031)\n" + themePark + "5 messages in the outbox\n");

  ToolRun one = zrvtool({"messages", "--player", "4", dir()});
  EXPECT_EQ(one.out, stadium + "1 of 5 messages in the outbox, to player 4\n");

  ToolRun json = zrvtool({"messages", "--player", "4", "--json", dir()});
  // "total" counts the whole outbox even when a player is chosen. The header (-ps012) is taken
  // apart into kind "ps" and id "012", with its zero kept. In "text" the lines end in CR; the last
  // CR closes the empty line before it and starts no further one, so there are four lines.
  EXPECT_EQ(json.json(), Json::parse(R"js({"player": 4, "total": 5, "messages": [
      {"number": 3, "recipient": 4, "header": "(-ps012)", "kind": "ps", "id": "012",
       "lines": ["<<< Planetary Status >>>", "", "Planet # 12 constructed a stadium.", ""],
       "text": "<<< Planetary Status >>>\r\rPlanet # 12 constructed a stadium.\r\r"}], "warning": null})js"));
}

TEST_F(ZrvtoolTest, MessageTextTellsWhatItsLinesCannot) {
  // The two messages differ only in a CR at the end. Split into lines, both give "a" and "b", so
  // only "text" can show the difference.
  sendPlayerMessage(context().outbox, 3, "g0", 0, "a\rb");
  sendPlayerMessage(context().outbox, 3, "g0", 0, "a\rb\r");

  Json json = zrvtool({"messages", "--json", dir()}).json();

  EXPECT_EQ(json["messages"][0]["lines"], json["messages"][1]["lines"]);
  EXPECT_EQ(json["messages"][0]["text"], "a\rb");
  EXPECT_EQ(json["messages"][1]["text"], "a\rb\r");
}

TEST_F(ZrvtoolTest, MessageBytesThatAreNoPlainTextAreEscapedOrKeptAsLatin1) {
  // One byte of each awkward kind: two control characters, a backslash, and 0xE9, which lies
  // outside ASCII and is an accented e in Latin-1.
  std::string text = "bell\x07 esc\x1b[31m \\ \xe9";
  text += '\r';
  sendPlayerMessage(context().outbox, 3, "g0", 0, text);

  ToolRun shown = zrvtool({"messages", dir()});
  // Raw control bytes could drive the reader's terminal, so they are written as hex. The backslash
  // is doubled, which keeps a real one apart from the start of such an escape.
  EXPECT_EQ(shown.out,
            "--- message 1 to player 3: (-g0000)\n"
            "bell\\x07 esc\\x1B[31m \\\\ \\xE9\n"
            "1 message in the outbox\n");

  Json json = zrvtool({"messages", "--json", dir()}).json();
  // JSON text has to be Unicode, so the byte 0xE9 is read as Latin-1 and comes back as the two
  // UTF-8 bytes C3 A9. The backslash is single again because parsing has undone the JSON escape.
  EXPECT_EQ(json["messages"][0]["lines"][0], "bell\x07 esc\x1b[31m \\ \xc3\xa9");
}

TEST_F(ZrvtoolTest, LogShowsDateActionsAndStatusOfEveryEntryOrOfTheLast) {
  playTwoTurns();

  ToolRun text = zrvtool({"log", dir()});

  EXPECT_EQ(text.status, 0);
  // The status starts right after the bar in the log line, so its own leading space is kept. That
  // is why three spaces and not two stand between the actions and "all ok!".
  EXPECT_EQ(text.out,
            "date        actions  status\n"
            "12-21-2024        6   all ok!\n"
            "12-22-2024        3   all ok!\n");

  ToolRun last = zrvtool({"log", "--last", "1", "--json", dir()});

  // The date is given twice: as the log writes it, month first, and as isoDate, which sorts by
  // time. "line" is the entry as it stands in the file, without its line end.
  EXPECT_EQ(last.json(), Json::parse(R"js({"entries": [
      {"date": "12-22-2024", "isoDate": "2024-12-22", "actions": 3, "status": " all ok!",
       "line": " 12-22-2024    3  actions |  all ok!", "problem": null}], "problem": null})js"));
}

TEST_F(ZrvtoolTest, LogOfAGameWithoutTurnsSaysSoAndSucceeds) {
  // The pass without a file has to come first, since the empty log written in the second pass
  // stays in the directory. A missing log is treated like an empty one and is no error, unlike a
  // missing configuration or planet file.
  for (bool emptyLog : {false, true}) {
    SCOPED_TRACE(emptyLog);
    if (emptyLog) gamekit::writeBytes(pathOf("ZORVIK.LOG"), {});

    ToolRun text = zrvtool({"log", dir()});
    ToolRun json = zrvtool({"log", "--json", dir()});

    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.err, "");
    EXPECT_EQ(text.out, "ZORVIK.LOG: no entries: no turn has completed in this game yet\n");
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(json.json(), Json::parse(R"js({"entries": [], "problem": null})js"));
  }
}

// A short index is what the turn reads too: the bytes past its end as zeros.
TEST_F(ZrvtoolTest, MessagesReadAShortIndexAsTheTurnDoesWithAWarning) {
  // The first number is the count; four numbers for each message follow, beginning with recipient
  // and start and ending with the length. Starts count from 1, so message 1 covers bytes 1 to 5
  // and message 2 bytes 6 to 10. In full the index has 18 bytes, and dropping one leaves it 1 byte
  // short.
  Bytes index = int16Bytes({2, 3, 1, 0, 5, 4, 6, 0, 5});
  index.pop_back();  // message 2's length loses its high byte, which is 0
  gamekit::writeBytes(pathOf("MESSPNT.TMP"), index);
  // Texts are stored with 13 added to each byte, so ten bytes of 'a' + 13 read back as ten letters
  // a, five for each message. They hold no header, which the listing says in its place.
  gamekit::writeBytes(pathOf("MESS.TMP"), Bytes(10, 13 + 'a'));

  ToolRun text = zrvtool({"messages", dir()});
  Json json = zrvtool({"messages", "--json", dir()}).json();

  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out,
            "warning: MESSPNT.TMP: 1 byte short of the 2 entries it counts; read as a turn reads it, with zeros in "
            "their place\n"
            "--- message 1 to player 3: (no header)\naaaaa\n"
            "--- message 2 to player 4: (no header)\naaaaa\n"
            "2 messages in the outbox\n");
  EXPECT_EQ(json["total"], 2);
  EXPECT_EQ(json["warning"], "MESSPNT.TMP: 1 byte short of the 2 entries it counts; read as a turn reads it, with "
                             "zeros in their place");
}

TEST_F(ZrvtoolTest, LastEntriesOfALongLogAreFoundFromItsEnd) {
  std::string log = "junk before\r\n";
  // Each entry's action count is its own number, so the result shows exactly which entries were
  // found. The log grows to more than 250,000 bytes, which puts the last entries far from its
  // start.
  for (int day = 1; day <= 3000; ++day) {
    log += " " + std::string(47, '*') + "\r\r\n";
    log += " 01-01-2024   " + consoleNumber(day) + " actions |  all ok!\r\n";
  }
  // A line of stars begins an entry whatever comes after it, so this one counts as the last entry
  // although nothing in it can be read.
  log += " " + std::string(47, '*') + "\r\r\n garbled\r\n";
  gamekit::writeBytes(pathOf("ZORVIK.LOG"), bytesOfText(log));

  Json last = zrvtool({"log", "--last", "2", "--json", dir()}).json();

  ASSERT_EQ(last["entries"].size(), 2u);
  EXPECT_EQ(last["entries"][0]["actions"], 3000);
  EXPECT_EQ(last["entries"][1]["actions"], nullptr);
  EXPECT_EQ(last["entries"][1]["line"], " garbled");
  EXPECT_EQ(last["entries"][1]["problem"], "not in the form of a log entry");
  // With --last, entries are skipped at the front and the junk there is not reported. Reading the
  // whole log below does report it.
  EXPECT_EQ(last["problem"], nullptr);

  Json all = zrvtool({"log", "--json", dir()}).json();
  EXPECT_EQ(all["entries"].size(), 3001u);
  EXPECT_EQ(all["problem"], "13 bytes in front of the first entry");
}

// A log with an entry of every kind, damaged ones included.
std::string logOfEveryKind() {
  // This line opens every entry: a space, 47 stars and the unusual end CR CR LF. The line after it
  // holds date, actions and status.
  const std::string stars = " " + std::string(47, '*') + "\r\r\n";
  // Nine entries follow the 13 bytes of junk. Two stars lines in a row make an entry with an empty
  // line. A CR alone does not end a line, so "x", CR, "more" is one status. The "abc" is left over
  // behind a finished line, and the last two entries have no line end, one because the next stars
  // begin and one because the file ends.
  return "junk before\r\n" +
         stars + " 12-21-2024    6  actions |  all ok!\r\n" +
         stars + " 12-22-2024   -3  actions |  all ok! a note  \r\n" +
         stars + " 12-23-2024    12345  actions |  caf\xe9 \\ \x1b[31m\r\n" +
         stars + " garbled\r\n" +
         stars +
         stars + " 12-24-2024    0  actions |  x\rmore\r\n" +
         stars + " 12-25-2024    1  actions |  trailing\r\nabc" +
         stars + " 12-26-2024    2  actions |  cr\r" +
         stars + " 12-27-2024    3  actions |  no end";
}

TEST_F(ZrvtoolTest, LogIsWrittenAsItIsReadAndSaysWhatItAlwaysSaid) {
  std::string log = logOfEveryKind();
  gamekit::writeBytes(pathOf("ZORVIK.LOG"), bytesOfText(log));

  // What zrvtool said when it read the whole log before writing a line.
  EXPECT_EQ(zrvtool({"log", dir()}).out,
            "warning: ZORVIK.LOG: 13 bytes in front of the first entry\n"
            "date        actions  status\n"
            "12-21-2024        6   all ok!\n"
            "12-22-2024       -3   all ok! a note\n"
            "12-23-2024    12345   caf\\xE9 \\\\ \\x1B[31m\n"
            "?                 ?   garbled  (damaged: not in the form of a log entry)\n"
            "?                 ?    (damaged: not in the form of a log entry)\n"
            "12-24-2024        0   x\\x0Dmore\n"
            "12-25-2024        1   trailing  (damaged: 3 more bytes behind it)\n"
            "12-26-2024        2   cr\\x0D  (damaged: no line end)\n"
            "12-27-2024        3   no end  (damaged: no line end)\n");
  // The warning about the 13 leading bytes is missing here because entries in front of the last
  // three are skipped.
  EXPECT_EQ(zrvtool({"log", "--last", "3", dir()}).out,
            "date        actions  status\n"
            "12-25-2024        1   trailing  (damaged: 3 more bytes behind it)\n"
            "12-26-2024        2   cr\\x0D  (damaged: no line end)\n"
            "12-27-2024        3   no end  (damaged: no line end)\n");

  // The JSON document, written an entry at a time, is byte for byte the one
  // that the whole parsed log gives.
  for (std::optional<std::size_t> last : {std::optional<std::size_t>(), std::optional<std::size_t>(3),
                                          std::optional<std::size_t>(0), std::optional<std::size_t>(99)}) {
    tools::LogContents contents = tools::parseLog(bytesOfText(log));
    Json entries = Json::array();
    // For the nine entries this gives 0 without --last, 6 for 3, and 9 for 0. Asking for 99 skips
    // nothing, as the log holds fewer than that.
    std::size_t skipped = last && *last < contents.entries.size() ? contents.entries.size() - *last : 0;
    for (std::size_t k = skipped; k < contents.entries.size(); ++k) entries.push_back(tools::logEntryJson(contents.entries[k]));
    // The junk at the front is reported only if the output reaches back to the first entry. So
    // --last 99 still reports it here, while --last 3 and --last 0 give null.
    bool whole = skipped == 0 && !(last && *last == 0);
    Json problem = whole && !contents.leadingProblem.empty() ? Json(contents.leadingProblem) : Json();
    std::ostringstream expected;
    tools::writeJson({{"entries", entries}, {"problem", problem}}, expected);

    std::vector<std::string> arguments{"log", "--json", dir()};
    if (last) arguments.insert(arguments.begin() + 1, {"--last", std::to_string(*last)});
    // The texts are compared unparsed, so spacing, line breaks and key order must agree too. In a
    // failure message 1000 stands for the run without --last.
    EXPECT_EQ(zrvtool(arguments).out, expected.str()) << (last ? *last : 1000);
  }
}

TEST_F(ZrvtoolTest, LogPiecesMeetAnywhere) {
  // Fed a byte at a time, the scanner sees every line of stars, line end and
  // CR cut in two, and must still find what it finds in the whole.
  std::string log = logOfEveryKind();
  tools::LogContents whole = tools::parseLog(bytesOfText(log));
  tools::LogScanner scanner;
  std::vector<tools::LogEntry> entries;
  for (char c : log) {
    // The view refers to c, which lasts for this pass of the loop only. A scanner that held on to
    // the view instead of the byte would go wrong here.
    scanner.feed(std::string_view(&c, 1));
    while (std::optional<tools::LogEntry> entry = scanner.take()) entries.push_back(*entry);
  }
  // The last entry has no line end, so only finish() tells the scanner that no more bytes will
  // come. The entries have to be taken once more after it, or that one would be lost.
  scanner.finish();
  while (std::optional<tools::LogEntry> entry = scanner.take()) entries.push_back(*entry);

  // The loop below uses one index for both lists, so a difference in length has to stop the test
  // here.
  ASSERT_EQ(entries.size(), whole.entries.size());
  EXPECT_EQ(entries.size(), 9u);
  for (std::size_t k = 0; k < entries.size(); ++k) {
    EXPECT_EQ(tools::logEntryJson(entries[k]), tools::logEntryJson(whole.entries[k])) << k;
  }
  EXPECT_EQ(scanner.leadingProblem(), "13 bytes in front of the first entry");
}

TEST_F(ZrvtoolTest, LogLineTooLongIsShownInPartAndCountsAreSingularWhereOne) {
  const std::string stars = " " + std::string(47, '*') + "\r\r\n";
  std::string endless(3 * tools::LogScanner::kLongestLine, 'x');
  // The "j" is the single byte in front of the first entry and the "z" the single byte behind it,
  // so both messages must say "byte". The second entry's line runs to the end of the file, three
  // times as long as the scanner keeps.
  gamekit::writeBytes(pathOf("ZORVIK.LOG"),
                      bytesOfText("j" + stars + " 12-25-2024    1  actions |  one\r\nz" + stars + " 12-26-2024    2  actions | " + endless));

  Json log = zrvtool({"log", "--json", dir()}).json();

  EXPECT_EQ(log["problem"], "1 byte in front of the first entry");
  EXPECT_EQ(log["entries"][0]["problem"], "1 more byte behind it");
  // The 28 bytes are the part of the line before the x's, from the leading space to the space
  // after the bar. With 3 * 65536 = 196608 x's the reported length is 196636: the true length of
  // the line, although only its first 65536 bytes are kept.
  EXPECT_EQ(log["entries"][1]["problem"], "no line end; a line of " + std::to_string(28 + endless.size()) +
                                              " bytes, shown up to byte 65536");
  EXPECT_EQ(log["entries"][1]["line"].get<std::string>().size(), tools::LogScanner::kLongestLine);
}

TEST_F(ZrvtoolTest, MissingOrDamagedFilesAreAFailureNamingTheFile) {
  struct Case {
    const char* label;
    // Runs after the complete game has been written, so each case differs from a working game only
    // by what this function does.
    std::function<void()> damage;
    std::vector<std::string> command;
    std::string message;
  };
  const std::string g = gameDirectory;
  // The index cases mark where reading with zeros ends. With {2, 3, 1, 0, 4} the second entry is
  // absent altogether and reads as start 0, length 0, which is refused because starts count from
  // 1. An index one byte short of a usable entry only brings a warning.
  const std::vector<Case> cases = {
      {"no configuration", [&] { std::filesystem::remove(pathOf("ZORVIK.CFG")); }, {"config"},
       g + "ZORVIK.CFG: missing (a turn would create it with every cost 0; run zrvsetup first)"},
      {"configuration is a directory",
       [&] {
         // The file has to go first, because a directory cannot be created under a name that a
         // file holds.
         std::filesystem::remove(pathOf("ZORVIK.CFG"));
         std::filesystem::create_directory(pathOf("ZORVIK.CFG"));
       },
       {"config"}, g + "ZORVIK.CFG: a directory where a file belongs"},
      {"no building file", [&] { std::filesystem::remove(pathOf("ZORVIK.DAT")); }, {"buildings"},
       g + "ZORVIK.DAT: missing (the game is not set up for Zorvik; run zrvsetup)"},
      {"no planet file", [&] { std::filesystem::remove(pathOf("PDATA.HST")); }, {"buildings"},
       g + "PDATA.HST: missing (the host's planet file)"},
      {"short planet file", [&] { gamekit::writeBytes(pathOf("PDATA.HST"), patternBytes(42501)); }, {"buildings"},
       g + "PDATA.HST: damaged: 42501 bytes, where the host's planet file holds at least 42502"},
      {"index of one byte", [&] { gamekit::writeBytes(pathOf("MESSPNT.TMP"), {1}); }, {"messages"},
       g + "MESSPNT.TMP: damaged: 1 byte, too short to hold its message count"},
      {"negative count", [&] { gamekit::writeBytes(pathOf("MESSPNT.TMP"), int16Bytes({-2})); }, {"messages"},
       g + "MESSPNT.TMP: damaged: its message count is -2"},
      {"count beyond the entries", [&] { gamekit::writeBytes(pathOf("MESSPNT.TMP"), int16Bytes({2, 3, 1, 0, 4})); },
       {"messages"}, g + "MESSPNT.TMP: damaged: message 2 starts at 0 with length 0"},
      {"entry before the first byte", [&] { gamekit::writeBytes(pathOf("MESSPNT.TMP"), int16Bytes({1, 3, 0, 0, 4})); },
       {"messages"}, g + "MESSPNT.TMP: damaged: message 1 starts at 0 with length 4"},
      {"text beyond the end",
       [&] {
         // A start of 1 and a length of 40 reach byte 1 + 40 - 1 = 40, one more than the 39 bytes
         // written next.
         gamekit::writeBytes(pathOf("MESSPNT.TMP"), int16Bytes({1, 3, 1, 0, 40}));
         gamekit::writeBytes(pathOf("MESS.TMP"), patternBytes(39));
       },
       {"messages"}, g + "MESS.TMP: damaged: message 1 reaches byte 40, but the file holds 39"},
      {"texts without index", [&] { gamekit::writeBytes(pathOf("MESS.TMP"), patternBytes(39)); }, {"messages"},
       g + "MESS.TMP: holds texts, but the index MESSPNT.TMP is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Every case starts from an empty directory. Otherwise a leftover of an earlier one, such as
    // the directory named ZORVIK.CFG, would still be there for the next.
    std::filesystem::remove_all(gameDirectory);
    std::filesystem::create_directory(gameDirectory);
    game.writeAll();
    c.damage();
    std::vector<std::string> arguments = c.command;
    arguments.push_back(dir());

    for (bool json : {false, true}) {
      // The option goes in right behind the command, since it is refused in front of it. Asking
      // for JSON changes nothing about a failure: stdout stays empty and stderr has the same plain
      // message.
      if (json) arguments.insert(arguments.begin() + 1, "--json");
      ToolRun run = zrvtool(arguments);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, "zrvtool: " + c.message + "\n");
    }
  }
}

TEST_F(ZrvtoolTest, EveryCommandRefusesAMissingDirectoryOrAFile) {
  gamekit::writeBytes(root + "a file", patternBytes(3));
  for (const char* command : {"config", "buildings", "messages", "log", "check", "turn"}) {
    SCOPED_TRACE(command);
    std::vector<std::string> arguments{command};
    // The turn command insists on this option. Without it the run would end as bad usage with
    // status 2 and never come to the directory.
    if (std::string(command) == "turn") arguments.push_back("--dry-run");
    for (auto [where, said] : {std::pair{root + "nowhere", "no such game directory: " + root + "nowhere"},
                               std::pair{root + "a file", root + "a file: not a directory"}}) {
      arguments.push_back(where);
      ToolRun run = zrvtool(arguments);
      // Takes the path off again, so that the next one stands alone and is not a second directory
      // argument.
      arguments.pop_back();
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err, "zrvtool: " + said + "\n");
    }
  }
  // None of the commands may create the directory it was asked to read.
  EXPECT_FALSE(std::filesystem::exists(root + "nowhere"));
}

TEST_F(ZrvtoolTest, ArgumentsItDoesNotKnowAreBadUsageThatNamesTheWord) {
  const std::string commands = "the commands: config, buildings, messages, log, check, run, turn, guide, sample\n";
  struct Case {
    std::vector<std::string> arguments;
    std::string message;  // the whole first part of stderr, before the usage line
  };
  // A near miss such as "confg" brings a suggestion, while "frobnicate" is like no command and
  // brings none. An option that belongs to another command is answered with the command that takes
  // it. A number too large for any integer type is still told as out of range, with its digits as
  // typed; only text that is no decimal integer is called not a number.
  const std::vector<Case> cases = {
      {{}, "a command is required; " + commands},
      {{"confg", dir()}, "unknown command 'confg'; did you mean 'config'?\n" + commands},
      {{"frobnicate"}, "unknown command 'frobnicate'\n" + commands},
      {{"--bogus"}, "unknown option '--bogus'\n"},
      {{"-V"}, "unknown option '-V'; did you mean '--version'?\n"},
      {{"--json", "config", dir()}, "--json goes after the command\n"},
      {{"config", "--bogus", dir()}, "unknown option '--bogus' for config\n"},
      {{"config", "--jsno", dir()}, "unknown option '--jsno' for config; did you mean '--json'?\n"},
      {{"config", dir(), "extra"}, "unexpected argument 'extra': config takes one directory (check and run take several)\n"},
      // The option is named, not the directory after it.
      {{"config", "--player", "3", dir()}, "config does not take --player (messages does)\n"},
      {{"check", "--last=3", dir()}, "check does not take --last (log does)\n"},
      {{"turn", dir()}, "--dry-run is required\n"},
      {{"turn", "--bogus", dir()}, "unknown option '--bogus' for turn\n"},
      {{"sample"}, "DIR is required\n"},
      // Numbers: decimal digits only, within their range.
      {{"messages", "--player", "12", dir()}, "--player: must lie in 1 ... 11, not 12\n"},
      {{"messages", "--player", "0", dir()}, "--player: must lie in 1 ... 11, not 0\n"},
      {{"messages", "--player", "abc", dir()}, "--player: 'abc' is not a number\n"},
      {{"messages", "--player", "0x3", dir()}, "--player: '0x3' is not a number\n"},
      {{"messages", "--player", "3.0", dir()}, "--player: '3.0' is not a number\n"},
      {{"messages", "--player", "", dir()}, "--player: '' is not a number\n"},
      {{"log", "--last", "-1", dir()}, "--last: must lie in 0 ... 2147483647, not -1\n"},
      {{"log", "--last", "99999999999999999999999", dir()},
       "--last: must lie in 0 ... 2147483647, not 99999999999999999999999\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? "nothing" : c.arguments.front() + " " + c.message);
    ToolRun run = zrvtool(c.arguments);
    // Status 2 sets a wrong command line apart from status 1, which stands for files and
    // directories that cannot be used.
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "zrvtool: " + c.message +
                           "usage: zrvtool COMMAND [OPTIONS] [DIR]   (zrvtool --help lists the commands)\n"
                           "Try 'zrvtool --help' for more.\n");
  }
}

TEST_F(ZrvtoolTest, NumbersAreReadAsDecimal) {
  std::string log;
  // Twelve entries are enough to tell 10 from 8 below. With eight or fewer, both readings of 010
  // would give the same result.
  for (int day = 1; day <= 12; ++day) {
    log += " " + std::string(47, '*') + "\r\r\n";
    log += " 01-01-2024   " + consoleNumber(day) + " actions |  all ok!\r\n";
  }
  gamekit::writeBytes(pathOf("ZORVIK.LOG"), bytesOfText(log));

  // Read as octal, 010 would be 8.
  EXPECT_EQ(zrvtool({"log", "--last", "010", "--json", dir()}).json()["entries"].size(), 10u);
  // A plus sign in front is accepted, and zero is a valid count that gives an empty list. The last
  // call also covers the form with an equals sign.
  EXPECT_EQ(zrvtool({"log", "--last", "+3", "--json", dir()}).json()["entries"].size(), 3u);
  EXPECT_EQ(zrvtool({"log", "--last=0", "--json", dir()}).json()["entries"].size(), 0u);
}

TEST_F(ZrvtoolTest, HelpAndVersionAnswerWithStatusZero) {
  ToolRun help = zrvtool({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* command : {"config", "buildings", "messages", "log", "check", "turn", "sample"}) {
    EXPECT_NE(help.out.find(command), std::string::npos) << command;
  }
  ToolRun commandHelp = zrvtool({"messages", "--help"});
  EXPECT_EQ(commandHelp.status, 0);
  EXPECT_NE(commandHelp.out.find("--player"), std::string::npos);
  ToolRun version = zrvtool({"--version"});
  EXPECT_EQ(version.status, 0);
  // The version comes with the licence notice, and the whole output is compared, so a change to
  // either text shows up here.
  EXPECT_EQ(version.out, std::string("zrvtool (Zorvik) ") + ZORVIK_VERSION + "\n" + std::string(kLicenceNotice) + "\n");
}

TEST_F(ZrvtoolTest, SampleGoesOnlyIntoANewOrEmptyDirectoryAndDeletesNothing) {
  std::string fresh = root + "fresh";
  ToolRun made = zrvtool({"sample", fresh});
  EXPECT_EQ(made.status, 0) << made.err;
  // The directory did not exist before, so the command creates it. The names are listed in sorted
  // order, which is not the order in which the command itself reports its files.
  EXPECT_EQ(namesIn(fresh + "/"), (std::vector<std::string>{"HULLSPEC.DAT", "PDATA.HST", "SHIP.HST", "SHIPXY.HST"}));

  std::filesystem::create_directory(root + "empty");
  EXPECT_EQ(zrvtool({"sample", root + "empty"}).status, 0);
  EXPECT_EQ(namesIn(root + "empty/").size(), 4u);

  // Makes the game directory one that is not empty. Its ten known bytes are compared at the end to
  // show that the refused run left them alone.
  gamekit::writeBytes(pathOf("PDATA.HST"), patternBytes(10));
  gamekit::writeBytes(root + "a file", patternBytes(3));
  struct Refused {
    std::string path;
    std::string message;
  };
  // The directory "fresh" was accepted above and is refused now, because the first sample filled
  // it. For the last path the parent is missing too, and the command does not create a whole chain
  // of directories.
  const std::vector<Refused> refused = {
      {dir(), dir() + ": not empty; the sample game goes only into a new or empty directory, so that nothing is "
                      "overwritten"},
      {fresh, fresh + ": not empty; the sample game goes only into a new or empty directory, so that nothing is "
                      "overwritten"},
      {root + "a file", root + "a file: exists and is not a directory; the sample game needs a new or empty one"},
      {root + "no/such/parent", root + "no/such/parent: cannot create: No such file or directory"},
  };
  for (const Refused& r : refused) {
    ToolRun run = zrvtool({"sample", r.path});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "zrvtool: " + r.message + "\n");
  }
  EXPECT_EQ(namesIn(gameDirectory), std::vector<std::string>{"PDATA.HST"});
  EXPECT_EQ(bytesOf("PDATA.HST"), patternBytes(10));
  EXPECT_EQ(gamekit::readBytes(root + "a file"), patternBytes(3));
}

// A sample in lower case is a game as many Linux hosts keep it: zrvsetup and
// every turn after it name their new files in lower case too.
TEST_F(ZrvtoolTest, SampleInLowerCaseIsSetUpAndPlayedInLowerCase) {
  std::string fresh = root + "fresh";
  ToolRun made = zrvtool({"sample", "--lower-case", "--json", fresh});
  ASSERT_EQ(made.status, 0) << made.err;
  // The JSON lists the files in the command's own order, so this expectation is deliberately not
  // sorted.
  EXPECT_EQ(made.json()["files"], Json::array({"pdata.hst", "ship.hst", "shipxy.hst", "hullspec.dat"}));
  ToolRun setUp = zrvsetup({fresh});
  ASSERT_EQ(setUp.status, 0) << setUp.err;
  // Names that zrvsetup chooses pass through inRunsCase, while the four files of the sample are
  // written out in lower case, as the option asked for.
  EXPECT_EQ(setUp.out, inRunsCase("zorvik.dat") + ": created, 6000 bytes: no buildings yet\n" +
                           inRunsCase("zorvik2.dat") + ": created, 1000 bytes: no robotic factories yet\n" +
                           inRunsCase("zorvik.cfg") +
                           ": created with the starter configuration (zrvtool config shows it)\n" +
                           inRunsCase("xtrfcode.txt") + ": created with the codes that a turn acts on: bst cst btp ctp bmr cmr bns "
                           "cns brf crf bnu cnu bfp cfp sts STS con noc\n");
  // A second zrvsetup run on a game already set up must succeed as well. It comes before the turn,
  // so that the turn plays with the changed configuration.
  ASSERT_EQ(zrvsetup({"--set", "birdmenCloakFreighters=1", "--set", "randomJumpHull=15", fresh}).status, 0);

  // Passing the parity check shows that the turn accepts the tables zrvsetup has just created.
  EXPECT_EQ(runTurnWithTail(fresh), "\n Executing Zorvik!  Parity check: ok.\n\n");

  std::vector<std::string> expected = {"hullspec.dat", "pdata.hst", "ship.hst", "shipxy.hst", inRunsCase("xtrfcode.txt")};
  for (const char* name : {"cloakc.hst", "mess.tmp", "messpnt.tmp", "scd.hst", "zorvik.cfg", "zorvik.dat",
                           "zorvik.log", "zorvik2.dat"}) {
    expected.push_back(inRunsCase(name));
  }
  // The directory listing comes sorted, so the expected names need the same order. The comparison
  // covers the complete directory, and a second copy of a file in the other case would therefore
  // fail it as one name too many.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(namesIn(fresh + kSeparator), expected);
  // The file's name alone would not show that the turn sent anything; it must also hold some text.
  EXPECT_GT(gamekit::readBytes(fresh + kSeparator + inRunsCase("mess.tmp")).size(), 0u);
}

}  // namespace
}  // namespace zorvik::testing
