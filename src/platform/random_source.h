#pragma once

#include <cstdint>

namespace zorvik {

// A uniform random generator that is reseeded from the time of day before
// every draw. Reseeding mixes the time into the state it already has, so two
// draws within one clock tick still differ.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual void reseed(double secondsSinceMidnight) = 0;
  // Uniform in [0, 1).
  virtual double nextUnit() = 0;
};

// splitmix64 over a state that survives reseeds.
class TimeMixedRandom : public RandomSource {
 public:
  void reseed(double secondsSinceMidnight) override;
  double nextUnit() override;

 private:
  std::uint64_t state_ = 0x9e3779b97f4a7c15u;
};

}  // namespace zorvik
