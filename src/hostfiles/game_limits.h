#pragma once

namespace zorvik {

// The fixed sizes of a game, as the host lays out its files.

// Planets of a game: the records of PDATA.HST, and the planetIds 1 … 500.
inline constexpr int kPlanetCount = 500;
// Ship slots of a game: the records of SHIP.HST and SHIPXY.HST, the cloak
// flags of SCD.HST and the cloak marks of CLOAKC.HST, keyed by shipIndex.
inline constexpr int kShipCount = 500;
// Players 1 … 11; any other owner or recipient is nobody.
inline constexpr int kPlayerCount = 11;

inline constexpr bool isPlayer(int number) { return number >= 1 && number <= kPlayerCount; }

}  // namespace zorvik
