#pragma once

#include <memory>
#include <string>

#include "platform/console.h"
#include "platform/system_calls.h"

// What a program needs from the platform it runs on. Each platform has its
// own implementation (posix_process.cc, windows_process.cc), and the build
// picks the one for its target.
namespace zorvik::native {

std::unique_ptr<SystemCalls> systemCalls();

// Everything the user typed after the program's name, as one text.
std::string commandTail(int argumentCount, const char* const* arguments);

// Standard output; colour reaches it only where a person watches it.
std::unique_ptr<ConsoleSink> standardOutput();

}  // namespace zorvik::native
