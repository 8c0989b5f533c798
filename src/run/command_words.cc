#include "run/command_words.h"

#include <string>
#include <vector>

#include "run/game_directory.h"

namespace zorvik {

std::optional<CommandWord> commandWordOf(std::string_view tail, SystemCalls& system) {
  std::string_view word = tail;
  while (word.starts_with(' ')) word.remove_prefix(1);
  while (word.ends_with(' ')) word.remove_suffix(1);
  std::optional<CommandWord> found;
  if (word == "--help") found = CommandWord::help;
  if (word == "--version") found = CommandWord::version;
  if (!found) return std::nullopt;
  // A game may be named so: then it is played, as the rules want.
  std::vector<std::string> names;
  if (system.listDirectory(formGameDirectory(tail), names).ok()) return std::nullopt;
  return found;
}

}  // namespace zorvik
