#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "platform/random_source.h"

namespace zorvik::testing {

// Draws the values a test lines up, in order, then 0; keeps the reseeds.
class ScriptedRandom : public RandomSource {
 public:
  std::deque<double> draws;
  std::vector<double> reseeds;

  void reseed(double secondsSinceMidnight) override { reseeds.push_back(secondsSinceMidnight); }
  double nextUnit() override {
    if (draws.empty()) return 0.0;
    double value = draws.front();
    draws.pop_front();
    return value;
  }
};

}  // namespace zorvik::testing
