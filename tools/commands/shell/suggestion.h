#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zorvik::tools {

// "; did you mean 'x'?" for the one candidate within two edits of word,
// ignoring letter case (or, for a one-letter option such as -V, the one long
// option it begins), else "".
std::string suggestion(std::string_view word, const std::vector<std::string>& candidates);

}  // namespace zorvik::tools
