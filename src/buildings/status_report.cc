#include "buildings/status_report.h"

#include <array>

#include "buildings/planet_status_text.h"
#include "hostfiles/game_limits.h"
#include "hostfiles/message_outbox.h"
#include "hostfiles/planet_file.h"
#include "platform/byte_text.h"
#include "state/building_catalogue.h"
#include "state/friendly_codes.h"

namespace zorvik {

namespace {

// Single buildings are listed only at a count of exactly 1, counted ones with
// their number whenever it is above 0.
void addLine(std::string& text, std::int16_t count, const BuildingSpec& building) {
  if (building.isCounted() ? count <= 0 : count != 1) return;
  appendText(text, " - ");
  if (building.isCounted()) {
    appendText(text, std::to_string(count));
    appendText(text, " ");
  }
  appendText(text, building.reportName);
  appendLine(text, building.isCounted() && count > 1 ? "s" : "");
}

}  // namespace

std::string statusReportText(std::int16_t planetId, const PlanetBuildings& buildings) {
  std::string text = planetStatusOpening(planetId);
  appendText(text, "\r\r");
  for (int kind = 1; kind <= kBuildingKindCount; ++kind) {
    addLine(text, buildings.count(static_cast<BuildingKind>(kind)), buildingOf(static_cast<BuildingKind>(kind)));
  }
  if (buildings.hasFactory) addLine(text, 1, roboticFactory());
  return text;
}

void sendStatusReports(RunContext& run) {
  std::array<bool, kPlayerCount + 1> reportAllRequested{};
  forEachPlanet(run.game, PlanetWriteBack::none, [&](int, PlanetRecord& planet) {
    if (planet.isOwned() && planet.friendlyCode.is(kStatusReportAllCode)) {
      reportAllRequested[static_cast<std::size_t>(planet.owner.get())] = true;
    }
  });

  forEachPlanet(run.game, PlanetWriteBack::none, [&](int recordIndex, PlanetRecord& planet) {
    if (!planet.isOwned()) return;
    if (!planet.friendlyCode.is(kStatusReportCode) && !reportAllRequested[static_cast<std::size_t>(planet.owner.get())]) return;
    PlanetBuildings buildings = buildingsOf(run, recordIndex, planet.planetId);
    if (!buildings.any()) return;
    std::string text = statusReportText(planet.planetId, buildings);
    run.journal.countAction();
    sendPlayerMessage(run.outbox, planet.owner, "ps", planet.planetId, text);
  });
}

}  // namespace zorvik
