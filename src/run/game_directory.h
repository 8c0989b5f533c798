#pragma once

#include <string>
#include <string_view>

#include "platform/platform_conventions.h"

namespace zorvik {

// The directory in front of every file name: the command tail without leading
// and trailing blanks, ending in one separator unless empty (the current
// directory). In DOS style its letters a-z become capitals; in POSIX style
// they keep their case.
std::string formGameDirectory(std::string_view tail, PathStyle style = kNativePaths);

}  // namespace zorvik
