#include "platform/clock.h"

#include <ctime>

namespace zorvik {

namespace {

struct LocalNow {
  std::tm fields{};
  long nanoseconds = 0;
};

LocalNow localNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  LocalNow result;
  localtime_r(&now.tv_sec, &result.fields);
  result.nanoseconds = now.tv_nsec;
  return result;
}

}  // namespace

CalendarDate SystemClock::today() {
  LocalNow now = localNow();
  return {now.fields.tm_year + 1900, now.fields.tm_mon + 1, now.fields.tm_mday};
}

double SystemClock::secondsSinceMidnight() {
  LocalNow now = localNow();
  return now.fields.tm_hour * 3600.0 + now.fields.tm_min * 60.0 + now.fields.tm_sec +
         static_cast<double>(now.nanoseconds) / 1e9;
}

}  // namespace zorvik
