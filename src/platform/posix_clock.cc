#include "platform/clock.h"

#include <ctime>

namespace zorvik {

namespace {

struct LocalNow {
  std::tm fields{};
  long nanoseconds = 0;
};

// The random source asks for the time at every draw; the calendar fields
// change only with the second, and working them out costs far more than
// reading the time.
LocalNow localNow() {
  static thread_local time_t fieldsSecond = -1;
  static thread_local std::tm fields{};
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  if (now.tv_sec != fieldsSecond) {
    localtime_r(&now.tv_sec, &fields);
    fieldsSecond = now.tv_sec;
  }
  return {fields, now.tv_nsec};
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
