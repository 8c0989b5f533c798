/*
 * Gathers what the players' guide says into one JSON value, from the settings in ZORVIK.CFG and
 * the hull file a turn would read. guideFacts loads the settings once and hands them to a function
 * for each section; renderGuide looks the results up by key, so a renamed key has to change there
 * as well. The sample messages come from the message functions of the buildings and ships code
 * rather than being worded here, apart from the captions that renderGuide adds.
 */
#include "commands/show/players_guide.h"

#include <algorithm>
#include <cstdio>

#include "buildings/building_construction.h"
#include "buildings/config_report.h"
#include "buildings/status_report.h"
#include "gamefiles/printable_text.h"
#include "gamefiles/state_contents.h"
#include "hostfiles/hull_lookup.h"
#include "ships/freighter_cloaking.h"
#include "ships/random_jump.h"
#include "state/building_catalogue.h"
#include "state/config_fields.h"
#include "state/friendly_codes.h"

namespace zorvik::tools {

namespace {

// These two limits only go into the guide's wording; nothing here enforces them.
constexpr std::int16_t kFullHappiness = 100;
constexpr std::int16_t kFullMiningRate = 100;
constexpr std::int64_t kHullNameLength = 30;
constexpr std::int64_t kHullRecordSize = static_cast<std::int64_t>(sizeof(HullRecord));

std::string number(int value) { return std::to_string(value); }

// "+3" or "-3": a change by value.
std::string change(int value) { return (value < 0 ? "-" : "+") + number(std::abs(value)); }

// A negative cost is worded as a gain: -5 supplies gives "minus 5 supplies (the planet gains 5)".
std::string amount(int value, const std::string& what) {
  if (value >= 0) return number(value) + " " + what;
  return "minus " + number(-value) + " " + what + " (the planet gains " + number(-value) + ")";
}

std::string costText(int supplies, int mc) {
  if (supplies == 0 && mc == 0) return "nothing";
  if (mc == 0) return amount(supplies, "supplies");
  if (supplies == 0) return amount(mc, "megacredits");
  return amount(supplies, "supplies") + " and " + amount(mc, "megacredits");
}

struct BuildingText {
  bool works = true;  // false: the effect changes nothing on any planet
  // When works is false this holds the reason instead; buildingFacts then wraps it as "nothing
  // (its effect is 0)" and reuses it in the note.
  std::string everyTurn;
};

// Only 0 counts as no effect; a negative effect still works and is shown with its minus sign.
BuildingText happinessText(std::int16_t effect, bool afterStadium) {
  if (effect == 0) return {false, "its effect is 0"};
  std::string text = "colonist happiness " + change(effect) + ", and native happiness " + change(effect) +
                     " where natives live; neither ends above " + number(kFullHappiness);
  return {true, afterStadium ? text + " (after the stadium's)" : text};
}

BuildingText effectText(const BuildingSpec& building, const AddonConfig& config) {
  std::int16_t effect = config.*building.effect;
  // A spec without a kind is described as a producer of supplies, and has to be dealt with before
  // the switch reads the kind.
  if (!building.kind) {
    if (effect == 0) return {false, "it produces 0 supplies"};
    return {true, "supplies " + change(effect)};
  }
  switch (*building.kind) {
    case BuildingKind::stadium: return happinessText(effect, false);
    case BuildingKind::themePark: return happinessText(effect, true);
    case BuildingKind::miningResearchCenter:
      if (effect == 0) return {false, "its effect is 0"};
      return {true, "each of the four mining rates " + change(effect) + " per center; no rate ends above " +
                        number(kFullMiningRate)};
    case BuildingKind::nativeSchool:
      if (effect <= 0) return {false, "it lifts the native level to " + number(effect)};
      return {true, "the native level lifted to " + number(effect) + " where it is lower"};
    case BuildingKind::nativeUniversity: {
      std::int16_t school = config.schoolEffect;
      // A university acts only where the level has reached the school's effect. With school 40, a
      // university of 60 lifts levels from 40 to 59 up to 60, while one of 40 or less finds
      // nothing to lift. The lower bound of 0 covers a negative school effect: with school -5, a
      // university of 0 still counts as doing nothing.
      std::int16_t floor = std::max<std::int16_t>(school, 0);
      if (effect <= floor) {
        return {false, "it lifts the native level to " + number(effect) + " only where it is already " +
                           number(school) + " or more"};
      }
      return {true, "the native level lifted to " + number(effect) + " where it is " + number(school) +
                        " or more (a school lifts it that far first, in the same turn) and lower than " +
                        number(effect)};
    }
    case BuildingKind::familyPlanningCenter:
      if (effect == 0) return {false, "its effect is 0"};
      return {true, "colonists " + change(effect) + " clans per center while they stay below 100000; natives " +
                        change(effect) + " clans per center where there are fewer than 100000"};
  }
  return {false, ""};
}

// A maximum of 0 or less would read "up to 0", but such a building has the state cannotBeBuilt and
// the guide shows its note instead of this limit.
std::string limitText(const BuildingSpec& building, std::int16_t maximum) {
  std::string text = maximum == 1 ? "one" : "up to " + number(maximum);
  return building.needsNatives ? text + ", only where natives live" : text;
}

std::vector<std::string> messageLines(std::string_view text) {
  std::vector<std::string> lines;
  // JSON strings have to be UTF-8, so the bytes of a message are converted line by line; asText
  // converts them back.
  for (const std::string& line : linesOf(text)) lines.push_back(utf8FromBytes(line));
  return lines;
}

Json buildingFacts(const BuildingSpec& building, const AddonConfig& config) {
  std::int16_t supplies = config.*building.costSupplies;
  std::int16_t mc = config.*building.costMc;
  // Only a counted building has its maximum looked up in the settings; any other is limited to one
  // on a planet.
  std::int16_t maximum = building.isCounted() ? (config.*building.maximum).get() : std::int16_t{1};
  BuildingText text = effectText(building, config);
  std::string state = text.works ? "works" : "doesNothing";
  // Comes after the effect's state and replaces it: a building that no planet may have is reported
  // as such even when its effect would do nothing either.
  if (maximum <= 0) state = "cannotBeBuilt";
  std::string reason = text.everyTurn;
  if (!text.works) text.everyTurn = "nothing (" + reason + ")";
  Json facts = {{"orderCode", building.orderCode},
                {"confirmationCode", building.confirmationCode},
                {"key", building.key},
                {"name", building.name},
                {"state", state},
                {"costSupplies", supplies},
                {"costMc", mc},
                {"effectField", configFieldOf(building.effect).name},
                {"effect", (config.*building.effect).get()},
                {"maximum", maximum},
                {"needsNatives", building.needsNatives},
                {"cost", costText(supplies, mc)},
                {"everyTurn", text.everyTurn},
                {"limit", limitText(building, maximum)}};
  // Only these two states get a note, and addBuildings relies on that. A building without effect
  // still charges for an order, so the note names the cost unless both parts are 0.
  if (state == "cannotBeBuilt") {
    facts["note"] = "no planet may have one in this game (the most a planet may have is " + number(maximum) + ")";
  } else if (state == "doesNothing") {
    facts["note"] = "it does nothing in this game (" + reason + ")" +
                    (supplies == 0 && mc == 0 ? std::string(" and costs nothing")
                                              : "; an order still takes its cost (" + costText(supplies, mc) + ")");
  }
  // Planet 12 is also named in the caption that addBuildings writes above this message, so both
  // numbers have to change together.
  facts["message"] = messageLines(constructionText(12, building));
  return facts;
}

Json buildingsFacts(const AddonConfig& config) {
  Json buildings = Json::array();
  // Kinds count from 1 up to and including kBuildingKindCount. This order is the order in the
  // guide, and the first building that works supplies its example message.
  for (int kind = 1; kind <= kBuildingKindCount; ++kind) {
    buildings.push_back(buildingFacts(buildingOf(static_cast<BuildingKind>(kind)), config));
  }
  buildings.push_back(buildingFacts(roboticFactory(), config));
  return buildings;
}

Json reportFacts(const AddonConfig& config) {
  // This planet is described in words by the caption in addReports: a stadium, two mining research
  // centers and a robotic factory. Change both or the caption no longer fits the report.
  PlanetBuildings example;
  example.counts[static_cast<std::size_t>(BuildingKind::stadium)] = 1;
  example.counts[static_cast<std::size_t>(BuildingKind::miningResearchCenter)] = 2;
  example.hasFactory = true;
  std::vector<std::string> configLines = messageLines(configReportFirstText(config));
  for (const std::string& line : messageLines(configReportSecondText(config))) configLines.push_back(line);
  return Json::array({
      {{"code", kStatusReportCode},
       {"asks", "a status report of this planet: one message listing its buildings and robotic factory; "
                "a planet without any gets none"},
       {"example", messageLines(statusReportText(17, example))}},
      {{"code", kStatusReportAllCode},
       {"asks", "the same report for every planet of yours that has a building or a robotic factory, one "
                "message each; one planet with this code is enough"}},
      {{"code", kConfigReportCode},
       {"asks", "this game's 25 Zorvik settings, in two messages; one planet with this code is enough"},
       {"example", configLines}},
      {{"code", kNoConfigReportCode},
       {"asks", "no settings messages, even where another planet of yours says " + std::string(kConfigReportCode)}},
  });
}

// The first 30 bytes of the hull's record, from the HULLSPEC.DAT a turn would
// read, without the blanks and zero bytes that pad them.
std::optional<std::string> hullName(GameReader& game, GameReader& current, std::int16_t hull) {
  // holder follows the file: the record has to be read through the reader that found it. The
  // choice between the two files must stay the same as in hullsTheTurnFinds, or name and hull
  // count could come from different files.
  GameReader* holder = &game;
  std::optional<GameReader::Found> file = game.find("HULLSPEC.DAT");
  if (!file || file->kind != EntryKind::file || file->size < kSmallestGameHullCopy) {
    holder = &current;
    file = current.find("HULLSPEC.DAT");
    if (!file || file->kind != EntryKind::file) return std::nullopt;
  }
  // Hulls are numbered from 1, so hull 3 starts after two records.
  Bytes bytes = holder->read(*file, kHullRecordSize * (hull - 1), kHullNameLength);
  std::string name(bytes.begin(), bytes.end());
  // The length 2 is needed because a string built from the literal alone would end at the zero
  // byte and trim only blanks. If nothing but padding was read, or nothing at all, the result is
  // nullopt and the guide says that the name is missing.
  std::size_t end = name.find_last_not_of(std::string(" \0", 2));
  if (end == std::string::npos) return std::nullopt;
  return printable(name.substr(0, end + 1));
}

Json shipRuleFacts(GameReader& game, GameReader& current, const AddonConfig& config) {
  Json cloaking = {{"on", cloakingIsOn(config)},
                   {"setting", config.birdmenCloakFreighters.get()},
                   {"player", kCloakingPlayer},
                   {"codes", Json::array({kCloakCode, kCloakCodeLowerCase})},
                   {"cloakOrder", kCloakOrder},
                   {"highestCloakLevel", kCloakLevel},
                   {"message", messageLines(std::string(kCloakingHeading) + "\r\r")}};
  std::int16_t hull = config.randomJumpHull;
  Json jump = {{"on", randomJumpIsOn(config)}, {"hull", hull}};
  if (randomJumpIsOn(config)) {
    std::optional<std::string> name = hullName(game, current, hull);
    jump["hullName"] = name ? Json(*name) : Json();
    jump["speed"] = kJumpSpeed;
    jump["fuel"] = kJumpFuel;
    // The offset itself is not a possible coordinate: an offset of 100 with a range of 50 would
    // give 101 to 150.
    jump["lowestCoordinate"] = kJumpCoordinateOffset + 1;
    jump["highestCoordinate"] = kJumpCoordinateOffset + kJumpCoordinateRange;
    jump["message"] = messageLines(std::string(kRandomJumpHeading) + "\r\r");
  }
  return {{"freighterCloaking", cloaking}, {"randomJump", jump}};
}

Json turnOrder(const AddonConfig& config) {
  Json steps = Json::array({
      std::string(kConfigReportCode) + " and " + std::string(kNoConfigReportCode) + ": the settings messages",
      "planets without an owner lose all their buildings and their robotic factory, for good",
      "building orders, planet by planet; a built order's code becomes its confirmation code",
      std::string(kStatusReportCode) + " and " + std::string(kStatusReportAllCode) +
          ": status reports, which list the buildings of this turn too",
      "every building acts on its planet, the ones built this turn included",
  });
  // The ship rules come last and only when they are on, so that the guide's numbered steps have no
  // gaps.
  if (cloakingIsOn(config)) steps.push_back("freighter cloaking");
  if (randomJumpIsOn(config)) steps.push_back("the random jump");
  return steps;
}

Json timing(std::optional<int> hook) {
  Json first = "Zorvik runs after the host has read this turn's orders and before the host moves ships and works "
               "on planets: codes you set this turn act in the same host run, its messages come with that turn's "
               "results, and the host's own work (movement, mining, growth, happiness) follows Zorvik's changes.";
  Json second = "Zorvik runs after the host has done the turn's work and before the host writes the results: it "
                "sees codes and planets as the host's turn left them, and its messages and changes come with that "
                "turn's results.";
  // The result is an array in every case, because addTurn loops over it. An empty hook equals
  // neither number, so it falls through to both texts, each opened by the slot it applies to.
  if (hook == 1) return Json::array({first});
  if (hook == 2) return Json::array({second});
  return Json::array({"If your host runs Zorvik in the first add-on slot of the turn: " + first.get<std::string>(),
                      "If your host runs it in the second slot: " + second.get<std::string>()});
}

std::string dateText(const CalendarDate& date) {
  char text[16];
  // The remainders bound the width of each part: even with minus signs the text takes at most 13
  // characters and its end mark, which fits in 16. The year 2027, month 3 and day 1 give
  // "2027-03-01".
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year % 10000, date.month % 100, date.day % 100);
  return text;
}

}  // namespace

Json guideFacts(GameReader& game, GameReader& current, const std::string& gameName, std::optional<int> hook,
                const CalendarDate& written) {
  GameReader::Found file = game.require("ZORVIK.CFG", "a turn would create it with every cost 0; run zrvsetup first");
  AddonConfig config = configFromBytes(game.readAll(file, 1 << 20)).config;
  // The name is converted because JSON needs UTF-8. hook is null when the slot is unknown;
  // renderGuide reads neither hook nor codesActedOn, which serve only readers of the JSON itself.
  Json facts = {{"game", utf8FromBytes(gameName)},
                {"written", dateText(written)},
                {"hook", hook ? Json(*hook) : Json()},
                {"buildings", buildingsFacts(config)},
                {"reports", reportFacts(config)},
                {"shipRules", shipRuleFacts(game, current, config)},
                {"turnOrder", turnOrder(config)},
                {"timing", timing(hook)},
                {"codesActedOn", codesActedOn(config)}};
  return facts;
}

}  // namespace zorvik::tools
