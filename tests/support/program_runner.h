#pragma once

#include <string>
#include <vector>

#include "platform/console.h"

namespace zorvik::testing {

// How a run of the program itself ended, with all that it wrote.
struct Finished {
  bool exited = false;  // false: killed by a signal, or never started
  bool signalled = false;
  int status = -1;
  std::string out;
  std::string err;
};

// How the program's stdout and stderr are collected: in two pipes, both in
// one (as in a scheduler's mail), or in pipes that nobody reads any more (as
// when the collecting process has died).
enum class Streams { apart, together, unread };

// Starts the program under test as a host's shell would, with these
// arguments (on Windows each one that holds a blank is quoted), in
// workingDirectory, and waits for its end.
Finished runProgram(const std::vector<std::string>& arguments, const std::string& workingDirectory,
                    Streams streams = Streams::apart);

// text with each "\n" as the console's line end: what the program writes.
inline std::string onConsole(std::string_view text) {
  std::string written;
  for (char c : text) {
    if (c == '\n') {
      written += Console::kLineEnd;
    } else {
      written += c;
    }
  }
  return written;
}

}  // namespace zorvik::testing
