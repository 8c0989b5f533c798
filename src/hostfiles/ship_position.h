#pragma once

#include <cstdint>

#include "platform/folder.h"

namespace zorvik {

// Writes x and y of the ship at shipIndex into its 8-byte record of
// SHIPXY.HST; the host's other four bytes are not touched.
void writeShipPosition(const Folder& game, int shipIndex, std::int16_t x, std::int16_t y);

}  // namespace zorvik
