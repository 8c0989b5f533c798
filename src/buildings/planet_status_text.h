#pragma once

#include <cstdint>
#include <string>

namespace zorvik {

// "<<< Planetary Status >>>", an empty line and "Planet #" with the number,
// not yet ended: the opening of every message about a planet.
std::string planetStatusOpening(std::int16_t planetId);

}  // namespace zorvik
