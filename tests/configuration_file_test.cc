// ZORVIK.CFG: read as stored, upgraded in place from the older 40-byte layout,
// created when missing, warned about when longer.
#include <algorithm>
#include <filesystem>

#include "state/configuration_file.h"
#include "support/foundation_helpers.h"
#include "support/game_test.h"

namespace zorvik::testing {
namespace {

// The whole console of a turn without a configuration warning. Upgrading or creating the file
// prints nothing extra, so those tests expect this text too.
const std::string kGoodRun = "\n Executing Zorvik!  Parity check: ok.\n\n";

// The 25 fields of the current layout in their order.
std::vector<std::int16_t> fieldsOf(const AddonConfig& config) {
  // Reads the struct as raw memory, which works only while it is 25 16-bit fields without padding,
  // 50 bytes in all. A field added, moved or widened shows up in the comparisons.
  const Bytes bytes(reinterpret_cast<const std::uint8_t*>(&config),
                    reinterpret_cast<const std::uint8_t*>(&config) + sizeof(config));
  std::vector<std::int16_t> fields;
  for (std::size_t offset = 0; offset < bytes.size(); offset += 2) fields.push_back(gamekit::int16At(bytes, offset));
  return fields;
}

// The current layout of an older file: its 20 fields with the five new ones
// put in at their places.
std::vector<std::int16_t> upgraded(const std::vector<std::int16_t>& old) {
  // Old fields 1 to 9 stay in front, a 5 becomes the tenth, old fields 10 to 18 follow, then four
  // new values, and the last two old fields close the list: 9 + 1 + 9 + 4 + 2 = 25. The argument
  // must hold 20 fields, as the indexes are not checked.
  std::vector<std::int16_t> fields(old.begin(), old.begin() + 9);
  fields.push_back(5);
  fields.insert(fields.end(), old.begin() + 9, old.begin() + 18);
  fields.insert(fields.end(), {1, 1500, 1500, 100});
  fields.push_back(old[18]);
  fields.push_back(old[19]);
  return fields;
}

// Each value is its own position counted from one, so a field that lands in the wrong place is
// easy to tell.
std::vector<std::int16_t> oneToTwenty() {
  std::vector<std::int16_t> values;
  for (std::int16_t v = 1; v <= 20; ++v) values.push_back(v);
  return values;
}

class ConfigurationFileTest : public GameTest {
 protected:
  // Every test starts from a complete game on disk and then replaces or removes just the
  // configuration file.
  void SetUp() override { game.writeAll(); }

  // Counts over all calls recorded so far in the test, not per turn, so an unchanged count after a
  // further turn means that turn wrote nothing. The path is matched by its end because it carries
  // the directory.
  std::size_t writesToConfig() const {
    return static_cast<std::size_t>(std::count_if(system.calls().begin(), system.calls().end(), [](const auto& call) {
      return call.operation == Operation::write && call.path.ends_with("ZORVIK.CFG");
    }));
  }
};

TEST_F(ConfigurationFileTest, CurrentFileIsUsedAsStoredAndNeverWritten) {
  std::vector<std::int16_t> values;
  // Even positions are negative and odd ones positive, from -1 at position 0 to 6900 at 23 and
  // -24001 at 24, all within 16 bits; the last two are then replaced.
  for (int k = 0; k < 25; ++k) values.push_back(static_cast<std::int16_t>(k % 2 == 0 ? -1000 * k - 1 : 300 * k));
  values[23] = 1;    // freighter cloaking on
  values[24] = -32768;
  gamekit::writeBytes(pathOf("ZORVIK.CFG"), int16Bytes(values));

  // Only the reader runs here, not a turn, so the console must stay wholly empty, without even the
  // start line.
  readConfiguration(context());

  EXPECT_EQ(fieldsOf(context().config), values);
  EXPECT_EQ(bytesOf("ZORVIK.CFG"), int16Bytes(values));
  EXPECT_EQ(writesToConfig(), 0u);
  EXPECT_EQ(console.text(), "");
}

TEST_F(ConfigurationFileTest, OldFileOfValuesOneToTwentyIsUpgradedOnce) {
  gamekit::writeBytes(pathOf("ZORVIK.CFG"), int16Bytes(oneToTwenty()));
  const std::vector<std::int16_t> current = {1,  2,  3,  4,  5,  6,  7,  8,    9,    5,    10,  11, 12,
                                             13, 14, 15, 16, 17, 18, 1,  1500, 1500, 100, 19,  20};

  EXPECT_EQ(runTurn(), kGoodRun);

  EXPECT_EQ(bytesOf("ZORVIK.CFG"), int16Bytes(current));
  // 19 leaves freighter cloaking off; hull 20 switches the random jump on.
  auto opened = system.touched(Operation::open);
  // Which files the turn opens shows that the upgraded values already count in the turn that
  // upgrades them.
  EXPECT_EQ(std::count(opened.begin(), opened.end(), "SCD.HST"), 0);
  EXPECT_EQ(std::count(opened.begin(), opened.end(), "SHIP.HST"), 1);
  EXPECT_EQ(writesToConfig(), 1u);

  runTurn();
  EXPECT_EQ(writesToConfig(), 1u);  // current from then on
  EXPECT_EQ(bytesOf("ZORVIK.CFG"), int16Bytes(current));
}

TEST_F(ConfigurationFileTest, MissingFileIsCreatedWithTheUpgradeValues) {
  std::filesystem::remove(pathOf("ZORVIK.CFG"));

  EXPECT_EQ(runTurn(), kGoodRun);

  // A missing file gives the same result as an old one of 20 zeros: all fields zero but the five
  // new ones.
  EXPECT_EQ(bytesOf("ZORVIK.CFG"), int16Bytes(upgraded(std::vector<std::int16_t>(20, 0))));
}

TEST_F(ConfigurationFileTest, ShortOrInBetweenFileIsUpgradedFromItsFirstFortyBytes) {
  std::vector<std::int16_t> old = oneToTwenty();
  // Stored low byte first, as 14 03 in hex, so cutting the last byte leaves 0x0014, the value
  // cutAt39 expects.
  old[19] = 0x0314;  // its high byte is the one a 39-byte file lacks
  const Bytes full = int16Bytes(old);
  struct Case {
    const char* label;
    Bytes file;
    std::vector<std::int16_t> oldFields;  // as read, missing bytes as zeros
  };
  std::vector<std::int16_t> cutAt39 = old;
  cutAt39[19] = 0x14;
  std::vector<std::int16_t> oneByte(20, 0);
  oneByte[0] = 7;
  Bytes longer41 = full;
  longer41.push_back(0xee);
  Bytes longer49 = full;
  // Nine filler bytes bring the file to 49, one short of the current layout, so it still counts as
  // old. None of the 0xee bytes may turn up in the result.
  longer49.insert(longer49.end(), 9, 0xee);
  const std::vector<Case> cases = {
      {"empty", {}, std::vector<std::int16_t>(20, 0)},
      {"one byte", {7}, oneByte},
      {"39 bytes", Bytes(full.begin(), full.end() - 1), cutAt39},
      {"41 bytes", longer41, old},
      {"49 bytes", longer49, old},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    gamekit::writeBytes(pathOf("ZORVIK.CFG"), c.file);
    // The context is made anew for each case, so fields read in the previous one cannot hide a
    // field this one failed to set.
    resetContext();

    readConfiguration(context());

    EXPECT_EQ(fieldsOf(context().config), upgraded(c.oldFields));
    EXPECT_EQ(bytesOf("ZORVIK.CFG"), int16Bytes(upgraded(c.oldFields)));
  }
  EXPECT_EQ(console.text(), "");
}

TEST_F(ConfigurationFileTest, LongerFileWarnsOnEveryRunAndUsesItsFirstFiftyBytes) {
  std::vector<std::int16_t> values(25, 0);
  values[24] = 5;  // random jump on hull 5
  Bytes file = int16Bytes(values);
  // Two bytes more make 52, the size the warning names.
  file.insert(file.end(), {1, 0});  // a 26th field of 1 would be nothing
  gamekit::writeBytes(pathOf("ZORVIK.CFG"), file);
  const std::string warned = "\n Executing Zorvik!  Parity check: ok.\n WRONG SIZE ( 52) !\n\n";

  EXPECT_EQ(runTurn(), warned);
  EXPECT_EQ(runTurn(), warned);

  EXPECT_EQ(bytesOf("ZORVIK.CFG"), file);
  EXPECT_EQ(writesToConfig(), 0u);
  auto opened = system.touched(Operation::open);
  // One open per run: the jump hull is taken from the first fifty bytes in spite of the warning.
  EXPECT_EQ(std::count(opened.begin(), opened.end(), "SHIP.HST"), 2);

  file.resize(60, 0);
  gamekit::writeBytes(pathOf("ZORVIK.CFG"), file);
  readConfiguration(context());
  // The console still holds the two earlier runs, so only its end is compared.
  EXPECT_TRUE(console.text().ends_with(" WRONG SIZE ( 60) !\n")) << console.text();
  EXPECT_EQ(fieldsOf(context().config), values);
}

}  // namespace
}  // namespace zorvik::testing
