#include "buildings/config_report.h"

#include <array>

#include "hostfiles/game_limits.h"
#include "hostfiles/message_outbox.h"
#include "hostfiles/planet_file.h"
#include "platform/byte_text.h"
#include "state/config_fields.h"
#include "state/friendly_codes.h"

namespace zorvik {

namespace {

using Member = Int16LE AddonConfig::*;

void addValueLine(std::string& text, const AddonConfig& config, Member member) {
  const ConfigField& field = configFieldOf(member);
  appendText(text, field.label);
  appendLine(text, std::to_string(field.get(config)));
}

}  // namespace

std::string configReportFirstText(const AddonConfig& config) {
  // The robotic factory follows mining research here, although it is last
  // among the building fields of the file.
  static constexpr std::array<Member, 13> kLines{
      &AddonConfig::stadiumCostSupplies,        &AddonConfig::stadiumCostMc,
      &AddonConfig::stadiumEffect,              &AddonConfig::themeParkCostSupplies,
      &AddonConfig::themeParkCostMc,            &AddonConfig::themeParkEffect,
      &AddonConfig::miningResearchCostSupplies, &AddonConfig::miningResearchCostMc,
      &AddonConfig::miningResearchEffect,       &AddonConfig::maximumMiningResearch,
      &AddonConfig::roboticFactoryCostSupplies, &AddonConfig::roboticFactoryCostMc,
      &AddonConfig::roboticFactoryProduces,
  };
  std::string text;
  appendLine(text, "<<< Zorvik v1.5 config (1/2)>>>");
  appendLine(text, "");
  for (Member member : kLines) addValueLine(text, config, member);
  appendLine(text, "");
  return text;
}

std::string configReportSecondText(const AddonConfig& config) {
  static constexpr std::array<Member, 10> kLines{
      &AddonConfig::schoolCostSupplies,         &AddonConfig::schoolCostMc,
      &AddonConfig::schoolEffect,               &AddonConfig::universityCostSupplies,
      &AddonConfig::universityCostMc,           &AddonConfig::universityEffect,
      &AddonConfig::familyPlanningCostSupplies, &AddonConfig::familyPlanningCostMc,
      &AddonConfig::familyPlanningEffect,       &AddonConfig::maximumFamilyPlannings,
  };
  std::string text;
  appendLine(text, "<<< Zorvik v1.5 config (2/2)>>>");
  appendLine(text, "");
  for (Member member : kLines) addValueLine(text, config, member);
  // Values other than 0 and 1 show nothing, not even the line end, so the
  // hull line continues this one.
  appendText(text, configFieldOf(&AddonConfig::birdmenCloakFreighters).label);
  if (config.birdmenCloakFreighters == 0) appendLine(text, "no");
  if (config.birdmenCloakFreighters == 1) appendLine(text, "yes");
  addValueLine(text, config, &AddonConfig::randomJumpHull);
  appendLine(text, "");
  return text;
}

void sendConfigReport(RunContext& run) {
  std::array<bool, kPlayerCount + 1> requested{};
  std::array<bool, kPlayerCount + 1> vetoed{};
  forEachPlanet(run.game, PlanetWriteBack::none, [&](int, PlanetRecord& planet) {
    if (!planet.isOwned()) return;
    auto owner = static_cast<std::size_t>(planet.owner.get());
    if (planet.friendlyCode.is(kConfigReportCode)) requested[owner] = true;
    if (planet.friendlyCode.is(kNoConfigReportCode)) vetoed[owner] = true;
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
