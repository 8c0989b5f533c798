#pragma once

#include "platform/clock.h"

namespace zorvik::testing {

// A clock that stands still unless a test moves it.
class FixedClock : public Clock {
 public:
  CalendarDate date{2024, 12, 21};
  double seconds = 43200.0;

  CalendarDate today() override { return date; }
  double secondsSinceMidnight() override { return seconds; }
};

}  // namespace zorvik::testing
