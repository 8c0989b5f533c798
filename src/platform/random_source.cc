#include "platform/random_source.h"

#include <bit>

namespace zorvik {

void TimeMixedRandom::reseed(double secondsSinceMidnight) {
  state_ ^= std::bit_cast<std::uint64_t>(secondsSinceMidnight);
}

double TimeMixedRandom::nextUnit() {
  state_ += 0x9e3779b97f4a7c15u;
  std::uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
  z ^= z >> 31;
  // The top 53 bits fill a double's mantissa exactly: the result stays below 1.
  return static_cast<double>(z >> 11) * 0x1.0p-53;
}

}  // namespace zorvik
