#include "platform/command_tail.h"

namespace zorvik {

std::string joinedArguments(int argumentCount, const char* const* arguments) {
  std::string tail;
  for (int i = 1; i < argumentCount; ++i) {
    if (i > 1) tail += ' ';
    tail += arguments[i];
  }
  return tail;
}

std::wstring_view afterProgramName(std::wstring_view commandLine) {
  std::size_t end;
  if (!commandLine.empty() && commandLine.front() == L'"') {
    std::size_t closing = commandLine.find(L'"', 1);
    end = closing == std::wstring_view::npos ? commandLine.size() : closing + 1;
  } else {
    end = commandLine.find_first_of(L" \t");
    if (end == std::wstring_view::npos) end = commandLine.size();
  }
  return commandLine.substr(end);
}

std::string_view withoutWrappingQuotes(std::string_view tail) {
  std::size_t first = tail.find_first_not_of(' ');
  if (first == std::string_view::npos) return tail;
  std::size_t last = tail.find_last_not_of(' ');
  std::string_view trimmed = tail.substr(first, last - first + 1);
  bool wrapped = trimmed.size() >= 2 && trimmed.front() == '"' && trimmed.back() == '"' &&
                 trimmed.find('"', 1) == trimmed.size() - 1;
  return wrapped ? trimmed.substr(1, trimmed.size() - 2) : tail;
}

}  // namespace zorvik
