#pragma once

#include <string>

#include "support/program_runner.h"

namespace zorvik::testing {

// The program under test: it lies beside the test program.
std::string programPath();

// Starts the program with a command line exactly as given, its name
// included, as a host's batch file or scheduler would.
Finished runCommandLine(const std::string& commandLine, const std::string& workingDirectory,
                        Streams streams = Streams::apart);

// The same with no standard streams at all, as a scheduler may start it.
Finished runCommandLineWithoutStreams(const std::string& commandLine, const std::string& workingDirectory);

// The same with standard output on console, an inheritable handle of a
// console screen buffer; out stays empty.
Finished runCommandLineOnConsole(const std::string& commandLine, const std::string& workingDirectory,
                                 void* console);

}  // namespace zorvik::testing
