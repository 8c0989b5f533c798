#include "buildings/building_effects.h"

#include "buildings/planet_buildings.h"
#include "hostfiles/planet_file.h"
#include "hostfiles/wrapping_arithmetic.h"

namespace zorvik {

namespace {

constexpr std::int16_t kFullHappiness = 100;
constexpr std::int16_t kFullMiningRate = 100;
constexpr std::int32_t kPopulationLimit = 100000;

// Stadium and theme park: natives are cheered only where they live.
void raiseHappiness(PlanetRecord& planet, std::int16_t effect) {
  planet.colonistHappiness = add16(planet.colonistHappiness, effect);
  if (planet.natives > 0) {
    planet.nativeHappiness = add16(planet.nativeHappiness, effect);
    if (planet.nativeHappiness > kFullHappiness) planet.nativeHappiness = kFullHappiness;
  }
  if (planet.colonistHappiness > kFullHappiness) planet.colonistHappiness = kFullHappiness;
}

void raiseMiningRates(PlanetRecord& planet, std::int16_t count, std::int16_t effect) {
  std::int16_t raise = multiply16(count, effect);
  for (Int16LE& rate : planet.miningRates) {
    rate = add16(rate, raise);
    if (rate >= kFullMiningRate) rate = kFullMiningRate;
  }
}

void raiseNativeLevelTo(PlanetRecord& planet, std::int16_t level) {
  if (planet.nativeLevel < level) planet.nativeLevel = level;
}

// Colonists grow only while the grown value stays below the limit; natives
// whenever they are below it beforehand.
void growPopulations(PlanetRecord& planet, std::int16_t count, std::int16_t effect) {
  std::int32_t growth = multiply16(count, effect);
  if (planet.colonists < kPopulationLimit - growth) planet.colonists = add32(planet.colonists, growth);
  if (planet.natives > 0 && planet.natives < kPopulationLimit) planet.natives = add32(planet.natives, growth);
}

void applyEffects(const AddonConfig& config, const PlanetBuildings& buildings, PlanetRecord& planet) {
  if (buildings.count(BuildingKind::stadium) > 0) raiseHappiness(planet, config.stadiumEffect);
  if (buildings.count(BuildingKind::themePark) > 0) raiseHappiness(planet, config.themeParkEffect);
  if (std::int16_t mining = buildings.count(BuildingKind::miningResearchCenter); mining > 0) {
    raiseMiningRates(planet, mining, config.miningResearchEffect);
  }
  bool hasNatives = planet.natives > 0;
  if (buildings.count(BuildingKind::nativeSchool) == 1 && hasNatives) raiseNativeLevelTo(planet, config.schoolEffect);
  // The university builds on the level that the school step left.
  if (buildings.count(BuildingKind::nativeUniversity) == 1 && hasNatives &&
      planet.nativeLevel >= config.schoolEffect) {
    raiseNativeLevelTo(planet, config.universityEffect);
  }
  if (std::int16_t planning = buildings.count(BuildingKind::familyPlanningCenter); planning > 0) {
    growPopulations(planet, planning, config.familyPlanningEffect);
  }
  // One production per run, whatever the flag's value.
  if (buildings.hasFactory) planet.supplies = add32(planet.supplies, config.roboticFactoryProduces);
}

}  // namespace

void applyBuildingEffects(RunContext& run) {
  forEachPlanet(run.game, PlanetWriteBack::everyRecord, [&](int recordIndex, PlanetRecord& planet) {
    if (!planet.isOwned()) return;
    PlanetBuildings buildings = buildingsOf(run, recordIndex, planet.planetId);
    if (!buildings.any()) return;
    applyEffects(run.config, buildings, planet);
    run.journal.countAction();
  });
}

}  // namespace zorvik
