#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zorvik {

// What a run did, for the log: the actions the phases took and the problems
// they met.
struct RunJournal {
  static constexpr std::string_view kStartText = " all ok!";

  std::int16_t actionCount = 0;
  std::string statusText{kStartText};

  // One more action; the count is 16 bits and wraps.
  void countAction();
  // Notes begin with a blank, so they read as words after " all ok!".
  void appendNote(std::string_view note);
};

}  // namespace zorvik
