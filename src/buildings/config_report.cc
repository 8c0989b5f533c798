#include "buildings/config_report.h"

#include <array>

#include "hostfiles/game_limits.h"
#include "hostfiles/message_outbox.h"
#include "hostfiles/planet_file.h"
#include "platform/byte_text.h"

namespace zorvik {

namespace {

struct ValueLine {
  std::string_view label;
  Int16LE AddonConfig::*field;
};

void addValueLine(std::string& text, const AddonConfig& config, const ValueLine& line) {
  appendText(text, line.label);
  appendLine(text, std::to_string((config.*line.field).get()));
}

}  // namespace

std::string configReportFirstText(const AddonConfig& config) {
  static constexpr std::array<ValueLine, 13> kLines{{
      {"Stadium cost supplies: ", &AddonConfig::stadiumCostSupplies},
      {"Stadium cost mc: ", &AddonConfig::stadiumCostMc},
      {"Stadium effect: ", &AddonConfig::stadiumEffect},
      {"Theme park cost supplies: ", &AddonConfig::themeParkCostSupplies},
      {"Theme park cost mc: ", &AddonConfig::themeParkCostMc},
      {"Theme park effect: ", &AddonConfig::themeParkEffect},
      {"Mining research cost supplies: ", &AddonConfig::miningResearchCostSupplies},
      {"Mining research cost mc: ", &AddonConfig::miningResearchCostMc},
      {"Mining research effect: ", &AddonConfig::miningResearchEffect},
      {"Maximum mining research: ", &AddonConfig::maximumMiningResearch},
      {"Robotic factory cost supplies: ", &AddonConfig::roboticFactoryCostSupplies},
      {"Robotic factory cost mc: ", &AddonConfig::roboticFactoryCostMc},
      {"Robotic factory produces: ", &AddonConfig::roboticFactoryProduces},
  }};
  std::string text;
  appendLine(text, "<<< Zorvik v1.5 config (1/2)>>>");
  appendLine(text, "");
  for (const ValueLine& line : kLines) addValueLine(text, config, line);
  appendLine(text, "");
  return text;
}

std::string configReportSecondText(const AddonConfig& config) {
  static constexpr std::array<ValueLine, 10> kLines{{
      {"School cost supplies: ", &AddonConfig::schoolCostSupplies},
      {"School cost mc: ", &AddonConfig::schoolCostMc},
      {"School effect: ", &AddonConfig::schoolEffect},
      {"University cost supplies: ", &AddonConfig::universityCostSupplies},
      {"University cost mc: ", &AddonConfig::universityCostMc},
      {"University effect: ", &AddonConfig::universityEffect},
      {"Family planning cost supplies: ", &AddonConfig::familyPlanningCostSupplies},
      {"Family planning cost mc: ", &AddonConfig::familyPlanningCostMc},
      {"Family planning effect: ", &AddonConfig::familyPlanningEffect},
      {"Maximum family plannings: ", &AddonConfig::maximumFamilyPlannings},
  }};
  std::string text;
  appendLine(text, "<<< Zorvik v1.5 config (2/2)>>>");
  appendLine(text, "");
  for (const ValueLine& line : kLines) addValueLine(text, config, line);
  // Values other than 0 and 1 show nothing, not even the line end, so the
  // hull line continues this one.
  appendText(text, "Birdmen cloak freighters: ");
  if (config.birdmenCloakFreighters == 0) appendLine(text, "no");
  if (config.birdmenCloakFreighters == 1) appendLine(text, "yes");
  addValueLine(text, config, {"Random jump: hull #", &AddonConfig::randomJumpHull});
  appendLine(text, "");
  return text;
}

void sendConfigReport(RunContext& run) {
  std::array<bool, kPlayerCount + 1> requested{};
  std::array<bool, kPlayerCount + 1> vetoed{};
  forEachPlanet(run.game, PlanetWriteBack::none, [&](int, PlanetRecord& planet) {
    if (!planet.isOwned()) return;
    auto owner = static_cast<std::size_t>(planet.owner.get());
    if (planet.friendlyCode.is("con")) requested[owner] = true;
    if (planet.friendlyCode.is("noc")) vetoed[owner] = true;
  });

  for (std::int16_t player = 1; player <= kPlayerCount; ++player) {
    auto slot = static_cast<std::size_t>(player);
    if (!requested[slot] || vetoed[slot]) continue;
    sendPlayerMessage(run.outbox, player, "g0", 0, configReportFirstText(run.config));
    run.journal.countAction();
    sendPlayerMessage(run.outbox, player, "g0", 0, configReportSecondText(run.config));
    run.journal.countAction();
  }
}

}  // namespace zorvik
