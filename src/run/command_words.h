#pragma once

#include <optional>
#include <string_view>

#include "platform/system_calls.h"

namespace zorvik {

enum class CommandWord { help, version };

// The two words zorvik answers instead of playing a turn: a tail that is
// "--help" or "--version" (blanks around it aside), when no directory of
// that name is there to be played. Anything else is a game directory.
std::optional<CommandWord> commandWordOf(std::string_view tail, SystemCalls& system);

}  // namespace zorvik
