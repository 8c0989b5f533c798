#pragma once

#include <cstdint>
#include <optional>

#include "gamefiles/game_reader.h"

namespace zorvik::tools {

// How many hull records the HULLSPEC.DAT holds that a turn finds: the game
// directory's when it has at least 10 bytes, else the one in current (where
// zorvik runs); nullopt when neither is a file. What randomJumpHull is
// checked against.
std::optional<std::int32_t> hullsTheTurnFinds(GameReader& game, GameReader& current);

}  // namespace zorvik::tools
