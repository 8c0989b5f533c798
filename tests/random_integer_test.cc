// randomInteger and the generator behind it.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "platform/random_source.h"
#include "ships/random_integer.h"
#include "support/game_test.h"

namespace zorvik::testing {
namespace {

// Notes reseeds and draws in the order they come.
class RecordingRandom : public RandomSource {
 public:
  // Reseeds and draws share one list, because two separate counters could not show which came
  // first.
  std::vector<std::string> events;
  double value = 0.0;

  void reseed(double seconds) override { events.push_back("reseed " + std::to_string(seconds)); }
  double nextUnit() override {
    events.push_back("draw");
    return value;
  }
};

// A run context on chosen clock and generator.
struct RandomRun {
  // Members are built in the order of their declaration, so system, console and clock must stay
  // above services, and services above run. One console takes both the screen text and the
  // diagnostics. The generator is borrowed and must outlive this object.
  explicit RandomRun(RandomSource& random) : services{system, console, console, clock, random}, run(services) {}

  FaultInjectingSystemCalls system;
  CapturedConsole console;
  FixedClock clock;
  PlatformServices services;
  RunContext run;
};

struct DrawCase {
  std::int16_t n;
  double draw;
  std::int16_t expected;
};

// A draw u becomes the whole part of n * u, plus 1: for n = 2100, 0.5 gives 1050 + 1 = 1051 and
// 0.25 gives 525 + 1 = 526. With n at zero or below the result is 1, whatever the draw.
TEST(RandomIntegerTest, MapsTheDrawOntoOneToNAndOneForNoRange) {
  // The largest double below 1, the highest draw a generator on [0, 1) can give. It has to reach n
  // and not pass it.
  const double justBelowOne = std::nextafter(1.0, 0.0);
  const std::vector<DrawCase> cases = {
      {2100, 0.0, 1},
      {2100, justBelowOne, 2100},
      {2100, 0.5, 1051},
      {2100, 0.25, 526},
      {1, justBelowOne, 1},
      {32767, justBelowOne, 32767},
      {32767, 0.0, 1},
      {0, 0.5, 1},
      {0, justBelowOne, 1},
      {-5, 0.5, 1},
      {-5, justBelowOne, 1},
      {-32768, justBelowOne, 1},
      // A generator that strays out of [0, 1) is held inside 1 … n.
      {2100, 1.0, 2100},
      {2100, 1.5, 2100},
      {2100, -0.25, 1},
  };
  for (const DrawCase& c : cases) {
    SCOPED_TRACE("n " + std::to_string(c.n) + ", draw " + std::to_string(c.draw));
    ScriptedRandom random;
    random.draws = {c.draw};
    RandomRun services(random);
    EXPECT_EQ(randomInteger(services.run, c.n), c.expected);
    // Holds for the cases without a range too: the reseed does not depend on n.
    EXPECT_EQ(random.reseeds.size(), 1u);
  }
}

TEST(RandomIntegerTest, ReseedsFromTheTimeOfDayBeforeEveryDraw) {
  RecordingRandom random;
  RandomRun services(random);
  services.clock.seconds = 100.5;
  randomInteger(services.run, 2100);
  services.clock.seconds = 86399.75;
  randomInteger(services.run, 2100);
  randomInteger(services.run, -5);  // no range: still one reseed and one draw

  // Both sides format the seconds with std::to_string, so the texts agree without spelling out its
  // digits here.
  std::vector<std::string> expected = {"reseed " + std::to_string(100.5),   "draw",
                                       "reseed " + std::to_string(86399.75), "draw",
                                       "reseed " + std::to_string(86399.75), "draw"};
  EXPECT_EQ(random.events, expected);
}

// Reseeding with an unchanged time must not restart the sequence, or two draws made within one
// tick would be equal. Four draws are compared pair by pair.
TEST(TimeMixedRandomTest, DrawsWithinOneClockTickDiffer) {
  for (double seconds : {0.0, 1.0, 43200.0, 86399.999}) {
    SCOPED_TRACE(seconds);
    TimeMixedRandom random;
    std::vector<double> draws;
    for (int k = 0; k < 4; ++k) {
      random.reseed(seconds);
      draws.push_back(random.nextUnit());
    }
    for (std::size_t a = 0; a < draws.size(); ++a) {
      for (std::size_t b = a + 1; b < draws.size(); ++b) EXPECT_NE(draws[a], draws[b]) << a << " " << b;
    }
  }
}

// Both generators are new and on their first draw, so the half second between them is the only
// difference.
TEST(TimeMixedRandomTest, TheTimeEntersTheDraw) {
  TimeMixedRandom early;
  TimeMixedRandom late;
  early.reseed(3600.0);
  late.reseed(3600.5);
  EXPECT_NE(early.nextUnit(), late.nextUnit());
}

TEST(TimeMixedRandomTest, DrawsStayInTheUnitInterval) {
  TimeMixedRandom random;
  for (int k = 0; k < 200000; ++k) {
    // Every seventh step goes back to time 0.0; the others climb to about 74000 seconds, so the
    // time jumps back and forth within a day.
    random.reseed(k % 7 == 0 ? 0.0 : k * 0.37);
    double unit = random.nextUnit();
    ASSERT_GE(unit, 0.0) << k;
    ASSERT_LT(unit, 1.0) << k;
  }
}

TEST(RandomIntegerTest, OnTheGeneratorEveryValueOfTheRangeComesUpEvenly) {
  TimeMixedRandom random;
  RandomRun services(random);
  std::array<int, 21> buckets{};  // 1 … 100, 101 … 200, …, 2001 … 2100
  // Each starts at the opposite end of the range, so the final checks pass only if the draws
  // really moved them.
  int lowest = 2100;
  int highest = 1;
  constexpr int kDraws = 42000;
  for (int k = 0; k < kDraws; ++k) {
    // k / 1000 is an integer division: 1000 draws share one time, then the clock moves on by 0.01,
    // from 50000.00 to 50000.41.
    services.clock.seconds = 50000.0 + (k / 1000) * 0.01;  // ticks now and then, like the system clock
    int value = randomInteger(services.run, 2100);
    ASSERT_GE(value, 1);
    ASSERT_LE(value, 2100);
    // Values 1 to 100 go to bucket 0, 101 to bucket 1 and 2100 to bucket 20. The two range checks
    // above must come first, as they keep the index inside the array.
    ++buckets[static_cast<std::size_t>((value - 1) / 100)];
    lowest = std::min(lowest, value);
    highest = std::max(highest, value);
  }
  // 2000 expected per bucket; the bounds lie about nine standard deviations out.
  for (std::size_t b = 0; b < buckets.size(); ++b) {
    EXPECT_GT(buckets[b], 1600) << "bucket " << b;
    EXPECT_LT(buckets[b], 2400) << "bucket " << b;
  }
  // Each value is expected 42000 / 2100 = 20 times, so an end of the range that never shows up
  // points to a wrong mapping, not to bad luck.
  EXPECT_EQ(lowest, 1);
  EXPECT_EQ(highest, 2100);
}

}  // namespace
}  // namespace zorvik::testing
