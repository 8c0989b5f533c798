// zrvtool: looks into a Zorvik game. The work is done in the tools library.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "commands/zrvtool_command.h"
#include "platform/clock.h"
#include "platform/native_process.h"
#include "platform/random_source.h"

int main(int argc, char** argv) {
  std::unique_ptr<zorvik::SystemCalls> system = zorvik::native::systemCalls();
  zorvik::SystemClock clock;
  zorvik::TimeMixedRandom random;
  zorvik::tools::ToolServices services{*system, clock, random, std::cout, std::cerr};
  return zorvik::tools::runZrvtool(std::vector<std::string>(argv + 1, argv + argc), services);
}
