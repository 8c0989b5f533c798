#pragma once

#include <functional>
#include <string>
#include <vector>

#include "support/program_runner.h"

namespace zorvik::testing {

// runProgram, with prepare run in the child just before the program starts,
// as a host's script could leave the process: streams closed, limits set.
Finished runProgram(const std::vector<std::string>& arguments, const std::string& workingDirectory,
                    Streams streams, const std::function<void()>& prepare);

// The same for another program of the package: program is its path.
Finished runNamedProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& workingDirectory, Streams streams, const std::function<void()>& prepare);

}  // namespace zorvik::testing
