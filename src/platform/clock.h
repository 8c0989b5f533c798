#pragma once

namespace zorvik {

struct CalendarDate {
  int year = 0;
  int month = 0;  // 1 … 12
  int day = 0;    // 1 … 31
};

// Local date and time of day, injectable so that tests can fix them.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual CalendarDate today() = 0;
  // Seconds since local midnight, fractions included.
  virtual double secondsSinceMidnight() = 0;
};

class SystemClock : public Clock {
 public:
  CalendarDate today() override;
  double secondsSinceMidnight() override;
};

}  // namespace zorvik
