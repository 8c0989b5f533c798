// zrvtool run: the real turn with a status, a dated summary line and JSON;
// its guard against a second turn on the same host files; several games.
#include <cerrno>
#include <filesystem>
#include <map>

#include "commands/shell/zrvtool_command.h"
#include "support/foundation_helpers.h"
#include "support/tool_test.h"

namespace zorvik::testing {
namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// The text starts with a newline, so console output opens with an empty line. The verdict, such as
// "ok.", follows on the same line.
constexpr std::string_view kStartLine = "\n Executing Zorvik!  Parity check: ";
// FixedClock's date at 12:00:00.
constexpr std::string_view kNow = "2024-12-21 12:00:00 ";

// Each test plays real turns on files in a game directory. The base class's zrvtool() runs the
// command there, while the game object stands for the host: changes to it reach a turn only once
// they are written to disk.
class ZrvtoolRunTest : public ToolTest {
 protected:
  // The order goes into the game before writeAll, so that the first turn finds it on disk.
  void SetUp() override {
    placeStadiumOrder();
    game.writeAll();
  }

  // The host plays its turn: it writes its files anew.
  void hostWritesItsFiles() {
    // The count rises at each call, so no two host writes leave the same planet file. The other
    // host files stay as the last turn left them; one changed file is enough for the guard to let
    // a turn run.
    game.planet(12).colonists = game.planet(12).colonists.get() + 1;
    game.writePlanetFile();
  }

  // zrvtool through a system of the test's own, with its own faults.
  ToolRun zrvtoolThrough(SystemCalls& calls, const std::vector<std::string>& arguments) {
    std::ostringstream out;
    std::ostringstream err;
    // The clock and random source are still the fixture's, so summaries carry the expected date;
    // only the system calls are swapped. The services write into the local streams, which are read
    // after the run.
    tools::ToolServices services{calls, clock, random, out, err};
    ToolRun run;
    run.status = tools::runZrvtool(arguments, services);
    run.out = out.str();
    run.err = err.str();
    return run;
  }

  // Holds only while the clock still stands at 12:00:00; a test that moves the clock cannot use it
  // for later turns.
  std::string summary(std::string_view what) const { return std::string(kNow) + dir() + ": " + std::string(what) + "\n"; }
};

TEST_F(ZrvtoolRunTest, CompletedTurnShowsTheConsoleThenADatedSummaryAndCountsWhatTheLogAndOutboxHold) {
  // Only the growth of the outbox is checked, so whatever it held before the turn does not matter.
  std::size_t before = outbox().size();

  ToolRun run = zrvtool({"run", dir()});

  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // The stadium is built (a message and an action) and then acts (an action).
  EXPECT_EQ(run.out, std::string(kStartLine) + "ok.\n\n" + summary("turn complete, 2 actions, 1 message"));
  EXPECT_EQ(outbox().size(), before + 1);
  EXPECT_TRUE(lastLogLine().find("    2  actions | ") != std::string::npos) << lastLogLine();
  // This is the record of the completed turn, which the guard reads at the next run.
  EXPECT_TRUE(exists("ZORVIK.RUN"));

  // Without a fresh host write the next run would be refused, with status 1.
  hostWritesItsFiles();
  ToolRun quiet = zrvtool({"run", "--quiet", dir()});
  EXPECT_EQ(quiet.status, 0);
  // The stadium now stands, so it only acts: one action and no message. The line also covers the
  // singular "1 action" and the plural "0 messages".
  EXPECT_EQ(quiet.out, summary("turn complete, 1 action, 0 messages"));

  hostWritesItsFiles();
  ToolRun json = zrvtool({"run", "--json", dir()});
  EXPECT_EQ(json.status, 0);
  Json facts = json.json();
  EXPECT_EQ(facts["outcome"], "completed");
  EXPECT_EQ(facts["actions"], 1);
  EXPECT_EQ(facts["messages"], 0);
  EXPECT_EQ(facts["journalStage"], "committed");
  EXPECT_TRUE(facts["failureNumber"].is_null());
  // The console text "\n ...ok.\n\n" is cut into lines without their newlines: an empty one, the
  // start line, another empty one. The final newline ends the third line and does not begin a
  // fourth.
  EXPECT_EQ(facts["console"], Json::array({"", " Executing Zorvik!  Parity check: ok.", ""}));
  EXPECT_EQ(facts["summary"].get<std::string>() + "\n", summary("turn complete, 1 action, 0 messages"));
  EXPECT_EQ(facts["time"], "2024-12-21 12:00:00");
}

// Each case spoils the game or the system calls in one way and plays it twice, once for JSON and
// once for plain text, so that the two reports can be held against each other.
TEST_F(ZrvtoolRunTest, StoppedAndFailedTurnsEndWithStatusOneAndSayWhyOnBothStreams) {
  struct Case {
    const char* label;
    // Runs after the game files are written and just before the turn; it may change files on disk,
    // set faults on the calls, or both.
    std::function<void(FaultInjectingSystemCalls&)> prepare;
    std::string outcome;
    int number;        // 0: no failure number
    std::string said;  // how the summary begins after the directory
  };
  const std::vector<Case> cases = {
      {"not set up", [&](auto&) { fs::remove(pathOf("ZORVIK.DAT")); }, "stopped", 0,
       "turn stopped at the parity check: ZORVIK.DAT is missing or under 2 bytes, the game is not set up (run zrvsetup)"},
      {"damaged data file", [&](auto&) { gamekit::writeBytes(pathOf("ZORVIK.DAT"), patternBytes(10)); }, "stopped", 0,
       "turn stopped at the parity check: ZORVIK.DAT was not 6000 bytes and is moved aside (zrvsetup --reset starts "
       "the tables afresh)"},
      {"no planet file", [&](auto&) { fs::remove(pathOf("PDATA.HST")); }, "failed", 53,
       "turn failed: error 53: cannot open " + gameDirectory + "PDATA.HST: the host's planet file is missing"},
      {"disk full", [](auto& calls) { calls.failOn(Operation::write, "PDATA.HST", ENOSPC); }, "failed", 61,
       "turn failed: error 61: "},
      {"read-only planet file", [&](auto& calls) { calls.makeReadOnly(pathOf("PDATA.HST")); }, "failed", 75,
       "turn failed: error 75: "},
      {"another run holds the game", [](auto& calls) { calls.failOn(Operation::lock, "", EAGAIN); }, "failed",
       70, "turn failed: error 70: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Declared outside playOnce because it is compared after the call. It ends up holding the
    // state before the second, plain run.
    std::map<std::string, Bytes> before;
    auto playOnce = [&](const std::vector<std::string>& arguments) {
      // The order matters: writing the files after prepare could put back what prepare removed,
      // and a snapshot taken before prepare would count the damage as the turn's own change.
      game.writeAll();
      // A new system for each run, so no fault carries over into the next run or case.
      FaultInjectingSystemCalls calls;
      calls.setCurrentDirectory(currentDirectory);
      c.prepare(calls);
      before = snapshotOf(gameDirectory);
      return zrvtoolThrough(calls, arguments);
    };

    ToolRun json = playOnce({"run", "--json", dir()});
    ToolRun run = playOnce({"run", dir()});

    EXPECT_EQ(run.status, 1);
    // The search starts at size - 2 to step over the newline that ends the output. For "ab\ncd\n"
    // (size 6) it starts at 4, finds the newline at 2 and yields "cd\n". With no earlier newline,
    // npos + 1 is 0 and the whole output is the last line.
    std::string lastLine = run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1);
    EXPECT_TRUE(lastLine.starts_with(std::string(kNow) + dir() + ": " + c.said)) << run.out;
    // No turn in this test completes, so none may leave a record that would block a later run.
    EXPECT_FALSE(exists("ZORVIK.RUN"));
    Json facts = json.json();
    EXPECT_EQ(json.status, 1);
    EXPECT_EQ(facts["outcome"], c.outcome);
    if (c.number == 0) {
      EXPECT_TRUE(facts["failureNumber"].is_null());
      EXPECT_EQ(run.err, "");
      // Stopped turns skip the snapshot check below, because a stop may change the directory: the
      // damaged ZORVIK.DAT is moved aside.
      continue;
    }
    EXPECT_EQ(facts["failureNumber"], c.number);
    EXPECT_NE(run.out.find(" Error nr.  " + std::to_string(c.number) + " \n"), std::string::npos) << run.out;
    // Standard error holds the turn's own line, as zorvik writes it.
    EXPECT_TRUE(run.err.starts_with("zorvik: ")) << run.err;
    EXPECT_NE(run.err.find("(error " + std::to_string(c.number) + ")"), std::string::npos) << run.err;
    // The cause comes from the JSON run and the line from the plain run, so both must give the
    // same wording.
    EXPECT_TRUE(lastLine.find(facts["failureCause"].get<std::string>()) != std::string::npos) << lastLine;
    // A failed turn changes nothing.
    EXPECT_EQ(snapshotOf(gameDirectory), before);
  }
}

TEST_F(ZrvtoolRunTest, SecondRunOnTheSameHostFilesIsRefusedUntilTheHostWritesThem) {
  // An assertion that ends the test, since all that follows needs a completed turn on record.
  ASSERT_EQ(zrvtool({"run", dir()}).status, 0);
  auto afterTurn = snapshotOf(gameDirectory);

  ToolRun again = zrvtool({"run", dir()});

  EXPECT_EQ(again.status, 1);
  std::string refusal = "turn not played: a turn already ran on these host files (2024-12-21 12:00:00), and the host "
                        "has not written them since; zrvtool run --again plays another turn on them";
  EXPECT_EQ(again.out, summary(refusal));
  // Standard error gives the same reason without the leading "turn not played: ", which is cut off
  // by its length.
  EXPECT_EQ(again.err, "zrvtool: " + dir() + ": " + refusal.substr(std::string("turn not played: ").size()) + "\n");
  EXPECT_EQ(snapshotOf(gameDirectory), afterTurn);
  // check says the same, and its verdict stays the turn's.
  ToolRun check = zrvtool({"check", dir()});
  EXPECT_EQ(check.status, 0);
  EXPECT_NE(check.out.find("warning: a turn already ran on these host files (2024-12-21 12:00:00)"), std::string::npos)
      << check.out;

  // The host's turn: the next one plays, and check no longer warns.
  hostWritesItsFiles();
  // Moves the clock to 12:01:00, so that the next turn's date can be told from the first one's.
  clock.seconds += 60;
  EXPECT_EQ(zrvtool({"check", dir()}).out.find("already ran"), std::string::npos);
  ToolRun next = zrvtool({"run", "--json", dir()});
  EXPECT_EQ(next.status, 0);
  // A run that plays reports the turn before it, here 12:00:00. The refused run after it reports
  // the turn just played, at 12:01:00.
  EXPECT_EQ(next.json()["lastTurn"], "2024-12-21 12:00:00");
  EXPECT_EQ(zrvtool({"run", "--json", dir()}).json()["lastTurn"], "2024-12-21 12:01:00");

  // --again plays all the same, and its turn is the one recorded.
  clock.seconds += 60;
  ToolRun forced = zrvtool({"run", "--json", "--again", dir()});
  EXPECT_EQ(forced.status, 0);
  EXPECT_EQ(forced.json()["lastTurn"], "2024-12-21 12:01:00");
  EXPECT_EQ(zrvtool({"run", "--json", dir()}).json()["lastTurn"], "2024-12-21 12:02:00");
}

TEST_F(ZrvtoolRunTest, GuardGoesByContentsNotByTimes) {
  ASSERT_EQ(zrvtool({"run", dir()}).status, 0);
  std::string planets = pathOf("PDATA.HST");
  // The planet file's time as the turn left it, kept so that it can be put on different contents
  // later.
  fs::file_time_type left = fs::last_write_time(planets);

  // Times moved, as by an undone turn that could not put them back: the
  // files are still as the turn left them.
  for (const char* name : {"PDATA.HST", "SHIP.HST", "SHIPXY.HST"}) {
    fs::last_write_time(pathOf(name), left - std::chrono::hours(5));
  }
  EXPECT_EQ(zrvtool({"run", dir()}).status, 1);

  // The host writes the same size within the same 2 seconds: a new turn.
  hostWritesItsFiles();
  // With the old time back and the size unchanged, only the contents show that the host has
  // written.
  fs::last_write_time(planets, left);
  EXPECT_EQ(zrvtool({"run", dir()}).status, 0);
}

TEST_F(ZrvtoolRunTest, FailedTurnLeavesTheGuardAsTheLastCompletedTurnLeftIt) {
  ASSERT_EQ(zrvtool({"run", dir()}).status, 0);
  hostWritesItsFiles();
  FaultInjectingSystemCalls full;
  full.setCurrentDirectory(currentDirectory);
  // The fault hits the log, not a host file, and must still fail the whole turn with error 61.
  full.failOn(Operation::write, "ZORVIK.LOG", ENOSPC);
  ToolRun failed = zrvtoolThrough(full, {"run", dir()});
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.out.find("turn failed: error 61"), std::string::npos) << failed.out;

  // Mended: the turn the failure kept from the host's files plays now.
  ToolRun mended = zrvtool({"run", dir()});
  // Had the failed turn put itself on record, this run would be refused; the host has not written
  // again since.
  EXPECT_EQ(mended.status, 0) << mended.out << mended.err;
  EXPECT_EQ(zrvtool({"run", dir()}).status, 1);
}

TEST_F(ZrvtoolRunTest, RecordThatZrvtoolCouldNotHaveWrittenRefusesUntilAgain) {
  ASSERT_EQ(zrvtool({"run", dir()}).status, 0);
  // The host files are new, so an intact record would let the turn run. Each refusal below
  // therefore comes from the damage to the record alone.
  hostWritesItsFiles();
  Bytes record = bytesOf("ZORVIK.RUN");
  const std::vector<std::pair<const char*, Bytes>> damages = {
      {"cut short", Bytes(record.begin(), record.end() - 3)},
      {"a digest changed to capitals", [&] {
         Bytes changed = record;
         for (std::uint8_t& byte : changed) {
           // Only the first byte from a to f is changed, for example 'c' to 'C', which is the same
           // hex digit. The record needs at least one such letter, or this case would change
           // nothing.
           if (byte >= 'a' && byte <= 'f') {
             byte = static_cast<std::uint8_t>(byte - 'a' + 'A');
             break;
           }
         }
         return changed;
       }()},
      {"a line more", [&] {
         Bytes longer = record;
         for (char c : std::string("SCD.HST 1 0000000000000000\n")) longer.push_back(static_cast<std::uint8_t>(c));
         return longer;
       }()},
      {"too long", patternBytes(4096)},
      {"empty", Bytes{}},
      {"a size past 2^63", [&] {
         std::string text(record.begin(), record.end());
         // "PDATA.HST " is 10 characters long, so at points to the first digit of the size, and
         // the text up to the next space is replaced. The 20 digits put in, about 10^20, are
         // beyond 2^63, about 9.2 * 10^18.
         std::size_t at = text.find("PDATA.HST ") + 10;
         text.replace(at, text.find(' ', at) - at, "99999999999999999999");
         return Bytes(text.begin(), text.end());
       }()},
  };
  for (const auto& [label, bytes] : damages) {
    SCOPED_TRACE(label);
    gamekit::writeBytes(pathOf("ZORVIK.RUN"), bytes);
    // Taken after the damage is written: a refused run must leave even the bad record as it is.
    auto before = snapshotOf(gameDirectory);
    ToolRun run = zrvtool({"run", dir()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(pathOf("ZORVIK.RUN") + ": "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("zrvtool run --again"), std::string::npos) << run.err;
    EXPECT_EQ(snapshotOf(gameDirectory), before);
    EXPECT_NE(zrvtool({"check", dir()}).out.find("warning: " + pathOf("ZORVIK.RUN")), std::string::npos);
  }
  // The last damaged record is still in place. --again plays despite it and writes a good one, so
  // the plain run after it meets the ordinary refusal.
  EXPECT_EQ(zrvtool({"run", "--again", dir()}).status, 0);
  EXPECT_EQ(zrvtool({"run", dir()}).status, 1);
}

TEST_F(ZrvtoolRunTest, SeveralGamesAreEachTriedWithOneSummaryLineAndTheWorstStatus) {
  std::string second = root + inRunsCase("second");
  // Copied before any turn, so the second game has no record yet and plays the same first turn: 2
  // actions and 1 message.
  fs::copy(dir(), second);
  std::string missing = root + inRunsCase("nowhere");

  // The missing directory stands in the middle to show that a failure does not keep later games
  // from being played. The statuses 0, 1 and 0 give 1.
  ToolRun run = zrvtool({"run", "--quiet", dir(), missing, second});

  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, summary("turn complete, 2 actions, 1 message") + std::string(kNow) + missing +
                         ": turn failed: error 76: no such game directory: " + missing + "\n" + std::string(kNow) +
                         second + ": turn complete, 2 actions, 1 message\n");
  EXPECT_EQ(run.err, "zorvik: no such game directory: " + missing + " (error 76)\n");

  // Only the first game's host writes, so the second is still on its old files and is refused.
  hostWritesItsFiles();
  ToolRun json = zrvtool({"run", "--json", dir(), second});
  EXPECT_EQ(json.status, 1);
  Json all = json.json();
  // Several directories give an array in the order of the arguments; a single one gives a plain
  // object.
  ASSERT_TRUE(all.is_array());
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]["outcome"], "completed");
  EXPECT_EQ(all[1]["outcome"], "refused");

  ToolRun check = zrvtool({"check", "--json", dir(), missing});
  EXPECT_EQ(check.status, 1);
  Json checked = check.json();
  ASSERT_EQ(checked.size(), 2u);
  EXPECT_EQ(checked[0]["directory"], dir());
  // The first game has just had its turn, yet this stays true: the guard only adds a warning to
  // check.
  EXPECT_EQ(checked[0]["turnWouldRun"], true);
  EXPECT_EQ(checked[1]["turnWouldRun"], false);
  EXPECT_EQ(check.err, "zrvtool: no such game directory: " + missing + "\n");

  ToolRun text = zrvtool({"check", missing, dir()});
  EXPECT_EQ(text.status, 1);
  // The missing game comes first this time. Each game's part is headed by its directory, with an
  // empty line between the parts.
  EXPECT_TRUE(text.out.starts_with(missing + ":\nA turn would stop: the game cannot be checked (see standard error).\n\n" +
                                   dir() + ":\n"))
      << text.out;
  EXPECT_TRUE(text.out.ends_with("A turn would run.\n")) << text.out;
}

}  // namespace
}  // namespace zorvik::testing
