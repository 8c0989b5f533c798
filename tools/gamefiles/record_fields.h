#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "hostfiles/planet_record.h"
#include "hostfiles/ship_record.h"

namespace zorvik::tools {

// A named field of a host record, as the tools compare and show it: numbers
// as numbers, friendly codes as their three bytes.
template <typename Record>
struct RecordField {
  std::string_view name;
  std::function<std::int64_t(const Record&)> number;  // empty for the friendly code
  bool isFriendlyCode = false;
};

// The fields that a turn reads or writes, in record order.
const std::vector<RecordField<PlanetRecord>>& planetFields();
const std::vector<RecordField<ShipRecord>>& shipFields();

}  // namespace zorvik::tools
