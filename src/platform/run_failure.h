#pragma once

#include <stdexcept>
#include <string>

namespace zorvik {

// The one failure type of a run. Raised by the platform layer (and by the few
// checks that refuse damaged host files); caught only by the run driver,
// which prints the number and ends the run. what() says in plain words which
// file failed and why.
class RunFailure : public std::runtime_error {
 public:
  RunFailure(int number, const std::string& detail)
      : std::runtime_error(detail), number_(number) {}

  int number() const { return number_; }

 private:
  int number_;
};

}  // namespace zorvik
