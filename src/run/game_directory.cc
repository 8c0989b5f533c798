#include "run/game_directory.h"

#include "platform/byte_text.h"

namespace zorvik {

std::string formGameDirectory(std::string_view tail, PathStyle style) {
  std::size_t first = tail.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  std::size_t last = tail.find_last_not_of(' ');
  std::string directory(tail.substr(first, last - first + 1));
  if (style.capitals) directory = asciiUppered(directory);
  if (directory.back() != style.separator) directory += style.separator;
  return directory;
}

}  // namespace zorvik
