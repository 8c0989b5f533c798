#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gamefiles/game_reader.h"

namespace zorvik::tools {

// The host's list of special friendly codes, which it exempts from matching:
// tokens of up to three characters separated by white space, where a shorter
// token stands for every code it begins. Letter case counts.
inline constexpr std::string_view kSpecialCodesFile = "xtrfcode.txt";
// Far more than any game's list; a longer file is no such list.
inline constexpr std::int64_t kLargestSpecialCodesFile = 1 << 20;

// The codes, in their order, that no token of list makes special.
std::vector<std::string> codesMissingFrom(std::span<const std::uint8_t> list, const std::vector<std::string>& codes);

// The codes as the list holds them: separated by single blanks.
std::string blankSeparated(const std::vector<std::string>& codes);

// What to append to list so that it holds codes as well: one line of them,
// separated by blanks, behind a line end where the list does not end in
// white space, with the line end the list uses (the platform's in a list
// that has none).
Bytes additionTo(std::span<const std::uint8_t> list, const std::vector<std::string>& codes);

}  // namespace zorvik::tools
