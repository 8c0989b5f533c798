// Hosts on Linux often write their files in lower case: a whole turn must find
// every host file under its lower-case name, create no upper-case twin, and
// name what it creates so that the other add-ons there find it.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/byte_text.h"
#include "platform/created_name_case.h"
#include "platform/file_system.h"

#include "support/foundation_helpers.h"
#include "support/game_test.h"
#include "support/ship_orders.h"
#include "support/hostfiles_bytes.h"

namespace zorvik::testing {
namespace {

using gamekit::int16At;
using hostfiles::putInt16;
using hostfiles::putInt32;

class HostFileCaseTest : public GameTest {
 protected:
  std::string lower(const std::string& name) const { return gameDirectory + name; }

  // Both ship rules on, an order, a freighter that cloaks and a ship that
  // jumps: a turn that writes every host file.
  void writeTurnOfEveryFile() {
    game.config.birdmenCloakFreighters = 1;
    game.config.randomJumpHull = 5;
    placeStadiumOrder();
    placeCloakingFreighter(game.ship(3), 1);
    placeJumpingShip(game.ship(7), 2, 5);
    random.draws = {0.5, 0.25};
    game.writeAll();
  }
};

// How the host spelled its files.
std::string inCapitals(const std::string& name) { return asciiUppered(name); }
std::string inLowerCase(const std::string& name) { return asciiLowered(name); }
std::string capitalised(const std::string& name) {  // "Pdata.hst"
  std::string spelled = asciiLowered(name);
  spelled[0] = asciiUpper(spelled[0]);
  return spelled;
}

Bytes fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct ReadMessage {
  int recipient;
  std::string text;
  bool operator==(const ReadMessage&) const = default;
};

// The outbox as the other add-ons on Linux read it, written here from the
// outbox's layout alone: the index and the texts by their lower-case names
// only, no outbox at all without the index.
std::optional<std::vector<ReadMessage>> readAsOtherAddOnsDo(const std::string& directory) {
  if (!std::filesystem::exists(directory + "messpnt.tmp")) return std::nullopt;
  Bytes index = fileBytes(directory + "messpnt.tmp");
  Bytes texts = fileBytes(directory + "mess.tmp");
  auto at = [&](std::size_t offset, std::size_t width) {
    std::uint32_t value = 0;
    for (std::size_t k = width; k-- > 0;) value = (value << 8) | (offset + k < index.size() ? index[offset + k] : 0u);
    return value;
  };
  std::vector<ReadMessage> messages;
  auto count = static_cast<std::int16_t>(at(0, 2));
  for (int n = 1; n <= count; ++n) {
    std::size_t entry = 2 + 8 * static_cast<std::size_t>(n - 1);
    ReadMessage message{static_cast<std::int16_t>(at(entry, 2)), {}};
    std::size_t start = at(entry + 2, 4) - 1;
    auto length = static_cast<std::size_t>(at(entry + 6, 2));
    for (std::size_t k = start; k < start + length; ++k) {
      message.text += k < texts.size() ? static_cast<char>(texts[k] - 13) : '?';
    }
    messages.push_back(message);
  }
  return messages;
}

// Games spelled in every way, short of some host files: a turn that has a
// message to send and a ship to cloak and to jump creates what is missing,
// named in the case the other programs of the game look for.
TEST_F(HostFileCaseTest, CreatedFilesTakeTheCaseOfTheOutboxOrElseOfThePlanetFile) {
  struct Case {
    const char* label;
    std::function<std::string(const std::string&)> spell;  // the host's files
    std::vector<std::string> leftOut;                       // by the host
    std::vector<std::string> lowerCaseOutbox;  // outbox files lying in lower case, count 0
    std::vector<std::string> addonFilesInCapitals;
    std::vector<std::string> created;  // as created on Linux
  };
  const std::vector<Case> cases = {
      {"lower case, no outbox, no cloak files, no positions", inLowerCase, {"SHIPXY.HST"}, {}, {},
       {"cloakc.hst", "mess.tmp", "messpnt.tmp", "scd.hst", "shipxy.hst", "zorvik.log"}},
      {"lower case, the host's index without texts", inLowerCase, {}, {"messpnt.tmp"}, {},
       {"cloakc.hst", "mess.tmp", "scd.hst", "zorvik.log"}},
      {"capitals, an index in lower case", inCapitals, {}, {"messpnt.tmp"}, {},
       {"CLOAKC.HST", "SCD.HST", "ZORVIK.LOG", "mess.tmp"}},
      {"capitals, texts in lower case", inCapitals, {}, {"mess.tmp"}, {},
       {"CLOAKC.HST", "SCD.HST", "ZORVIK.LOG", "messpnt.tmp"}},
      {"lower case, the add-on's own files in capitals", inLowerCase, {}, {}, {"ZORVIK.CFG", "ZORVIK.DAT"},
       {"cloakc.hst", "mess.tmp", "messpnt.tmp", "scd.hst", "zorvik.log"}},
      {"capitals", inCapitals, {}, {}, {}, {"CLOAKC.HST", "MESS.TMP", "MESSPNT.TMP", "SCD.HST", "ZORVIK.LOG"}},
      {"mixed case counts as capitals", capitalised, {}, {}, {},
       {"CLOAKC.HST", "MESS.TMP", "MESSPNT.TMP", "SCD.HST", "ZORVIK.LOG"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove_all(gameDirectory);
    std::filesystem::create_directory(gameDirectory);
    writeTurnOfEveryFile();
    for (const std::string& name : c.leftOut) std::filesystem::remove(pathOf(name));
    // Through another directory: where names ignore case, a rename to the
    // same name in another case may do nothing.
    std::string aside = root + "aside" + kSeparator;
    std::filesystem::create_directory(aside);
    for (const std::string& name : namesIn(gameDirectory)) {
      bool addonsOwn = std::find(c.addonFilesInCapitals.begin(), c.addonFilesInCapitals.end(), name) !=
                       c.addonFilesInCapitals.end();
      if (addonsOwn) continue;
      std::filesystem::rename(pathOf(name), aside + name);
      std::filesystem::rename(aside + name, pathOf(c.spell(name)));
    }
    for (const std::string& name : c.lowerCaseOutbox) {
      gamekit::writeBytes(pathOf(name), name == "messpnt.tmp" ? Bytes{0, 0} : Bytes{});
    }
    std::vector<std::string> expected = namesIn(gameDirectory);
    for (const std::string& name : c.created) expected.push_back(inRunsCase(name));
    std::sort(expected.begin(), expected.end());
    resetContext();

    EXPECT_EQ(runTurn(), "\n Executing Zorvik!  Parity check: ok.\n\n");

    EXPECT_EQ(namesIn(gameDirectory), expected);
    std::vector<gamekit::OutboxMessage> sent = outbox();
    ASSERT_EQ(sent.size(), 3u);
    std::vector<ReadMessage> written;
    for (const gamekit::OutboxMessage& message : sent) written.push_back({message.recipient, message.text});
    EXPECT_EQ(written[0].text.substr(0, 8), "(-ps012)");
    EXPECT_EQ(written[1].text.substr(0, 8), "(-s0003)");
    EXPECT_EQ(written[2].text.substr(0, 8), "(-s0007)");
    bool lowerCaseIndex = std::find(expected.begin(), expected.end(), "messpnt.tmp") != expected.end();
    if (lowerCaseIndex || kNativePaths.capitals) {
      EXPECT_EQ(readAsOtherAddOnsDo(gameDirectory), written) << "another add-on finds Zorvik's messages";
    }
    if (std::any_of(c.created.begin(), c.created.end(),
                    [](const std::string& name) { return equalsIgnoringAsciiCase(name, "CLOAKC.HST"); })) {
      Bytes marks(2000, 0);
      marks[4] = 1;
      EXPECT_EQ(gamekit::readBytes(gamekit::findIgnoringCase(gameDirectory, "CLOAKC.HST")), marks);
    }
  }
}

// The rule itself, where the file system tells cases apart and where not.
TEST_F(HostFileCaseTest, NewNameFollowsThePartnerFirstThenTheLeaderAndOnlyWhereCaseCounts) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 1> kPair{{{"INDEX.TMP", "TEXT.TMP"}}};
  constexpr CreatedNameCase kRule{"LEAD.HST", kPair};
  struct Case {
    std::vector<std::string> entries;
    std::string name;
    std::string posix;  // the entry created with POSIX paths
  };
  const std::vector<Case> cases = {
      {{}, "TEXT.TMP", "TEXT.TMP"},
      {{"lead.hst"}, "OTHER.DAT", "other.dat"},
      {{"LEAD.HST"}, "other.dat", "OTHER.DAT"},
      {{"Lead.hst"}, "OTHER.DAT", "OTHER.DAT"},
      {{"lead.hst", "LEAD.HST"}, "OTHER.DAT", "OTHER.DAT"},  // the exact name stands for the leader
      {{"lead-1.hst", "other.dat"}, "X.DAT", "X.DAT"},
      {{"lead.hst", "INDEX.TMP"}, "TEXT.TMP", "TEXT.TMP"},
      {{"LEAD.HST", "index.tmp"}, "TEXT.TMP", "text.tmp"},
      {{"LEAD.HST", "text.tmp"}, "INDEX.TMP", "index.tmp"},
      {{"lead.hst", "Index.tmp"}, "TEXT.TMP", "TEXT.TMP"},
      {{"lead.hst", "index.tmp"}, "OTHER.DAT", "other.dat"},
      {{"lead.hst"}, "SHIP_1.HST", "ship_1.hst"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " among " + std::to_string(c.entries.size()) + " entries");
    std::filesystem::remove_all(gameDirectory);
    std::filesystem::create_directory(gameDirectory);
    for (const std::string& entry : c.entries) gamekit::writeBytes(pathOf(entry), Bytes{1});
    if (kNativePaths.capitals && c.entries.size() == 2 && equalsIgnoringAsciiCase(c.entries[0], c.entries[1])) {
      continue;  // one file where names ignore case
    }
    FileSystem files(system);
    EXPECT_EQ(createdEntry(files, gameDirectory, c.name, kRule, kPosixPaths), c.posix);
    EXPECT_EQ(createdEntry(files, gameDirectory, c.name, kRule, kDosPaths), c.name);
  }
}

TEST_F(HostFileCaseTest, TurnOnLowerCaseHostFilesUsesThemAll) {
  game.lowerCaseHostFiles = true;
  writeTurnOfEveryFile();
  game.writeCloakFlags();
  game.writeCloakMarks();
  Bytes index;
  putInt16(index, 0, 1);
  putInt16(index, 2, 6);
  putInt32(index, 4, 1);
  putInt16(index, 8, 10);
  gamekit::writeBytes(lower("messpnt.tmp"), index);
  gamekit::writeBytes(lower("mess.tmp"), Bytes{0x35, 0x3A, 0x7D, 0x80, 0x3D, 0x3D, 0x44, 0x36, 0x4E, 0x4F});
  // The game directory's copy is too short, so the lookup falls back to the
  // current directory's, also in lower case.
  std::filesystem::rename(lower("hullspec.dat"), currentDirectory + "hullspec.dat");
  gamekit::writeBytes(lower("hullspec.dat"), Bytes(5, 0));

  auto namesBefore = namesIn(gameDirectory);

  std::string shown = runTurn();

  EXPECT_EQ(shown, "\n Executing Zorvik!  Parity check: ok.\n\n");
  // No upper-case twin: the names are those the host wrote, less the short
  // hull file, which is deleted, and the new log, in the same case.
  std::vector<std::string> expected;
  for (const std::string& name : namesBefore) {
    if (name != "hullspec.dat") expected.push_back(name);
  }
  expected.push_back(inRunsCase("zorvik.log"));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(namesIn(gameDirectory), expected);
  EXPECT_EQ(namesIn(currentDirectory), std::vector<std::string>{"hullspec.dat"});

  EXPECT_TRUE(gamekit::readPlanets(lower("pdata.hst"))[11].friendlyCode.is("cst"));
  EXPECT_EQ(gamekit::readBuildingTable(lower("zorvik.dat")).entry(67), 1);
  auto ships = gamekit::readShips(lower("ship.hst"));
  EXPECT_EQ(ships[2].orderCode, 10);
  EXPECT_EQ(ships[6].speed, 0);
  Bytes positions = gamekit::readBytes(lower("shipxy.hst"));
  EXPECT_EQ(positions.size(), 4000u);
  EXPECT_EQ(int16At(positions, 48), ships[6].positionX);
  EXPECT_EQ(int16At(positions, 50), ships[6].positionY);
  Bytes flags = gamekit::readBytes(lower("scd.hst"));
  EXPECT_EQ(flags.size(), 1000u);
  EXPECT_EQ(int16At(flags, 4), 1);
  EXPECT_EQ(int16At(gamekit::readBytes(lower("cloakc.hst")), 4), 1);

  auto messages = outbox();
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[0].text, "(-ps007)AB");
  EXPECT_EQ(messages[1].text.substr(0, 8), "(-ps012)");
  EXPECT_EQ(messages[2].text.substr(0, 8), "(-s0003)");
  EXPECT_EQ(messages[3].text.substr(0, 8), "(-s0007)");
  EXPECT_EQ(lastLogLine(), " 12-21-2024    4  actions |  all ok!");
}

}  // namespace
}  // namespace zorvik::testing
