#pragma once

#include <string>
#include <string_view>

namespace zorvik {

// The command tail: the program's arguments joined by single blanks, as the
// user would have typed them.
std::string commandTail(int argumentCount, const char* const* arguments);

// The directory in front of every file name: the tail without leading and
// trailing blanks, ending in '/' unless empty (the current directory). Letters
// keep their case, because Linux paths are case-sensitive.
std::string formGameDirectory(std::string_view tail);

}  // namespace zorvik
