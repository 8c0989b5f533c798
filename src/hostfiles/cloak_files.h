#pragma once

#include <array>
#include <cstdint>

#include "hostfiles/game_limits.h"
#include "platform/folder.h"

namespace zorvik {

// The cloak flags of SCD.HST, entry i for the ship at shipIndex i (1 … 500).
// 1: cloaked by freighter cloaking and still holding the order.
class CloakFlags {
 public:
  std::int16_t& operator[](int shipIndex);

 private:
  std::array<std::int16_t, kShipCount> entries_{};
  friend CloakFlags readCloakFlags(const Folder& game);
  friend void writeCloakFlags(const Folder& game, const CloakFlags& flags);
};

// The 500 flags from the first 1000 bytes of SCD.HST; missing bytes read 0.
CloakFlags readCloakFlags(const Folder& game);
// Writes the 500 flags over the first 1000 bytes; bytes behind them stay.
void writeCloakFlags(const Folder& game, const CloakFlags& flags);
// CLOAKC.HST as the host lays it out: the 500 cloak marks, then a shield
// level for each ship.
inline constexpr int kCloakMarkFileSize = 4 * kShipCount;

// Writes the mark 1 for the ship at shipIndex into CLOAKC.HST. A missing file
// is created at its full size, zeros but this mark; an existing one keeps its
// size unless the mark lies behind its end.
void markCloakedShip(const Folder& game, int shipIndex);

}  // namespace zorvik
