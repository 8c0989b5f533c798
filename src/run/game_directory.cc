#include "run/game_directory.h"

namespace zorvik {

std::string commandTail(int argumentCount, const char* const* arguments) {
  std::string tail;
  for (int i = 1; i < argumentCount; ++i) {
    if (i > 1) tail += ' ';
    tail += arguments[i];
  }
  return tail;
}

std::string formGameDirectory(std::string_view tail) {
  std::size_t first = tail.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  std::size_t last = tail.find_last_not_of(' ');
  std::string directory(tail.substr(first, last - first + 1));
  if (directory.back() != '/') directory += '/';
  return directory;
}

}  // namespace zorvik
