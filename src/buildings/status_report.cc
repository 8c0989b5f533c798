#include "buildings/status_report.h"

#include <array>

#include "buildings/planet_status_text.h"
#include "hostfiles/game_limits.h"
#include "hostfiles/message_outbox.h"
#include "hostfiles/planet_file.h"
#include "platform/byte_text.h"
#include "state/friendly_codes.h"

namespace zorvik {

namespace {

void addCountLine(std::string& text, std::int16_t count, std::string_view name) {
  if (count <= 0) return;
  appendText(text, " - ");
  appendText(text, std::to_string(count));
  appendText(text, name);
  appendLine(text, count > 1 ? "s" : "");
}

}  // namespace

std::string statusReportText(std::int16_t planetId, const PlanetBuildings& buildings) {
  std::string text = planetStatusOpening(planetId);
  appendText(text, "\r\r");
  // Single buildings are listed only at a count of exactly 1.
  if (buildings.count(BuildingKind::stadium) == 1) appendLine(text, " - Stadium");
  if (buildings.count(BuildingKind::themePark) == 1) appendLine(text, " - Theme park");
  addCountLine(text, buildings.count(BuildingKind::miningResearchCenter), " Mining research center");
  if (buildings.count(BuildingKind::nativeSchool) == 1) appendLine(text, " - Native school");
  if (buildings.count(BuildingKind::nativeUniversity) == 1) appendLine(text, " - Native university");
  addCountLine(text, buildings.count(BuildingKind::familyPlanningCenter), " Family planning center");
  if (buildings.hasFactory) appendLine(text, " - Robotic factory");
  return text;
}

void sendStatusReports(RunContext& run) {
  std::array<bool, kPlayerCount + 1> reportAllRequested{};
  forEachPlanet(run.game, PlanetWriteBack::none, [&](int, PlanetRecord& planet) {
    if (planet.isOwned() && planet.friendlyCode.is(kAllPlanetsReportCode)) {
      reportAllRequested[static_cast<std::size_t>(planet.owner.get())] = true;
    }
  });

  forEachPlanet(run.game, PlanetWriteBack::none, [&](int recordIndex, PlanetRecord& planet) {
    if (!planet.isOwned()) return;
    if (!planet.friendlyCode.is(kPlanetReportCode) && !reportAllRequested[static_cast<std::size_t>(planet.owner.get())]) return;
    PlanetBuildings buildings = buildingsOf(run, recordIndex, planet.planetId);
    if (!buildings.any()) return;
    std::string text = statusReportText(planet.planetId, buildings);
    run.journal.countAction();
    sendPlayerMessage(run.outbox, planet.owner, "ps", planet.planetId, text);
  });
}

}  // namespace zorvik
