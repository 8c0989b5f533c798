#include "buildings/planet_status_text.h"

#include "platform/byte_text.h"

namespace zorvik {

std::string planetStatusOpening(std::int16_t planetId) {
  return std::string("<<< Planetary Status >>>") + kCR + kCR + "Planet #" + signedDecimal(planetId);
}

}  // namespace zorvik
