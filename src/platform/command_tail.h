#pragma once

#include <string>
#include <string_view>

namespace zorvik {

// The command tail as a POSIX program gets it: the shell has already split
// it, so the arguments after the program's name are joined again by single
// blanks.
std::string joinedArguments(int argumentCount, const char* const* arguments);

// What follows the program's name in a Windows command line, taken as the
// system takes it: a name that starts with a double quote ends at the next
// one, any other name at the first blank or tab. Nothing is dropped after
// the name.
std::wstring_view afterProgramName(std::wstring_view commandLine);

// A tail wrapped as a whole in one pair of double quotes (how a path with
// blanks is passed on Windows) without that pair and the blanks outside it.
// Any other tail is returned as it is: a quote cannot be part of a Windows
// file name, so one that stays makes the name malformed.
std::string_view withoutWrappingQuotes(std::string_view tail);

}  // namespace zorvik
