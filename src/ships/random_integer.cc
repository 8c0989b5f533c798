/*
 * Turns one freshly seeded draw into a bounded integer.
 */
#include "ships/random_integer.h"

#include <cmath>

namespace zorvik {

std::int16_t randomInteger(RunContext& run, std::int16_t n) {
  run.random.reseed(run.clock.secondsSinceMidnight());
  double unit = run.random.nextUnit();
  auto r = static_cast<std::int32_t>(std::floor(unit * n)) + 1;
  if (r > n) r = n;
  // For n = -5 the cut above leaves -5, raised here to 1.
  if (r <= 0) r = 1;
  return static_cast<std::int16_t>(r);
}

}  // namespace zorvik
