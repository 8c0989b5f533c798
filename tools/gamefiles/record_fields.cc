#include "gamefiles/record_fields.h"

namespace zorvik::tools {

namespace {

template <typename Record, typename Field>
RecordField<Record> numberField(std::string_view name, Field Record::*member) {
  return {name, [member](const Record& record) { return std::int64_t{(record.*member).get()}; }, false};
}

RecordField<PlanetRecord> miningRate(std::string_view name, std::size_t which) {
  return {name, [which](const PlanetRecord& planet) { return std::int64_t{planet.miningRates[which].get()}; }, false};
}

}  // namespace

const std::vector<RecordField<PlanetRecord>>& planetFields() {
  static const std::vector<RecordField<PlanetRecord>> kFields{
      numberField("owner", &PlanetRecord::owner),
      numberField("planetId", &PlanetRecord::planetId),
      {"friendlyCode", {}, true},
      numberField("colonists", &PlanetRecord::colonists),
      numberField("supplies", &PlanetRecord::supplies),
      numberField("mc", &PlanetRecord::mc),
      miningRate("miningRate1", 0),
      miningRate("miningRate2", 1),
      miningRate("miningRate3", 2),
      miningRate("miningRate4", 3),
      numberField("colonistHappiness", &PlanetRecord::colonistHappiness),
      numberField("nativeHappiness", &PlanetRecord::nativeHappiness),
      numberField("nativeLevel", &PlanetRecord::nativeLevel),
      numberField("natives", &PlanetRecord::natives),
  };
  return kFields;
}

const std::vector<RecordField<ShipRecord>>& shipFields() {
  static const std::vector<RecordField<ShipRecord>> kFields{
      numberField("shipId", &ShipRecord::shipId),
      numberField("owner", &ShipRecord::owner),
      {"friendlyCode", {}, true},
      numberField("speed", &ShipRecord::speed),
      numberField("courseX", &ShipRecord::courseX),
      numberField("courseY", &ShipRecord::courseY),
      numberField("positionX", &ShipRecord::positionX),
      numberField("positionY", &ShipRecord::positionY),
      numberField("hullNumber", &ShipRecord::hullNumber),
      numberField("freighterTestA", &ShipRecord::freighterTestA),
      numberField("freighterTestB", &ShipRecord::freighterTestB),
      numberField("freighterTestC", &ShipRecord::freighterTestC),
      numberField("orderCode", &ShipRecord::orderCode),
      numberField("cloakLevel", &ShipRecord::cloakLevel),
      numberField("fuel", &ShipRecord::fuel),
  };
  return kFields;
}

}  // namespace zorvik::tools
