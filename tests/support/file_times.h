#pragma once

#include <ostream>
#include <string>

#include "platform/system_calls.h"

namespace zorvik::testing {

// Both times of the file at path, through the platform's own calls (the
// standard library gives no access time): {0, 0} when it cannot be opened.
inline FileTimes timesOf(SystemCalls& calls, const std::string& path) {
  SystemCalls::Result opened = calls.open(path, OpenAccess::readOnly, false);
  if (!opened.ok()) return {};
  auto descriptor = static_cast<int>(opened.value);
  SystemCalls::Status status = calls.status(descriptor);
  calls.close(descriptor);
  return status.ok() ? FileTimes{status.accessed, status.modified} : FileTimes{};
}

// Sets both; false when the system refuses.
inline bool setTimesOf(SystemCalls& calls, const std::string& path, FileTimes times) {
  SystemCalls::Result opened = calls.open(path, OpenAccess::readWrite, false);
  if (!opened.ok()) return false;
  auto descriptor = static_cast<int>(opened.value);
  bool set = calls.setTimes(descriptor, times).ok();
  calls.close(descriptor);
  return set;
}

}  // namespace zorvik::testing

namespace zorvik {

// For the messages of failed expectations.
inline std::ostream& operator<<(std::ostream& out, const FileTimes& times) {
  return out << "{accessed " << times.accessed << ", modified " << times.modified << "}";
}

}  // namespace zorvik
