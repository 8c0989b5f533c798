#include "buildings/planet_status_text.h"

#include "platform/byte_text.h"

namespace zorvik {

std::string planetStatusOpening(std::int16_t planetId) {
  std::string text;
  text.reserve(96);  // the longest message about a planet, without growing
  text += "<<< Planetary Status >>>\r\rPlanet #";
  text += signedDecimal(planetId);
  return text;
}

}  // namespace zorvik
