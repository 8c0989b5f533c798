#pragma once

#include <array>
#include <cstdint>

#include "run/run_context.h"

namespace zorvik {

// The cloak flags of SCD.HST, entry i for the ship at shipIndex i (1 … 500).
// 1: cloaked by freighter cloaking and still holding the order.
class CloakFlags {
 public:
  static constexpr int kEntryCount = 500;

  std::int16_t& operator[](int shipIndex);

 private:
  std::array<std::int16_t, kEntryCount> entries_{};
  friend CloakFlags readCloakFlags(RunContext& run);
  friend void writeCloakFlags(RunContext& run, const CloakFlags& flags);
};

// The 500 flags from the first 1000 bytes of SCD.HST; missing bytes read 0.
CloakFlags readCloakFlags(RunContext& run);
// Writes the 500 flags over the first 1000 bytes; bytes behind them stay.
void writeCloakFlags(RunContext& run, const CloakFlags& flags);
// Writes the mark 1 for the ship at shipIndex into CLOAKC.HST.
void markCloakedShip(RunContext& run, int shipIndex);

}  // namespace zorvik
