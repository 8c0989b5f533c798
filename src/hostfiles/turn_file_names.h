#pragma once

#include <array>
#include <string_view>

namespace zorvik {

// Every file that a turn opens in the game directory, the host's and the
// add-on's, in the order in which a turn first uses them. HULLSPEC.DAT may be
// taken from the current directory instead.
inline constexpr std::array<std::string_view, 12> kTurnFileNames{
    "ZORVIK.DAT",   "ZORVIK.CFG", "ZORVIK2.DAT", "PDATA.HST", "MESSPNT.TMP", "MESS.TMP",
    "SHIP.HST",     "HULLSPEC.DAT", "SCD.HST",   "CLOAKC.HST", "SHIPXY.HST", "ZORVIK.LOG"};

}  // namespace zorvik
