#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace zorvik::tools {

using Json = nlohmann::ordered_json;

// One JSON document on out. Byte texts go in through utf8FromBytes, so the
// document is always valid UTF-8.
void writeJson(const Json& document, std::ostream& out);

// Rows of cells as columns two blanks apart; alignment has an 'l' (left) or
// 'r' (right) for each column.
std::string formatTable(const std::vector<std::vector<std::string>>& rows, std::string_view alignment);

// A byte text that JSON holds, as a terminal is shown it (escaped where it
// is not plain ASCII).
std::string shownText(const Json& text);
// A line that a program said (on standard error), paths as they are.
std::string shownLine(const Json& line);

// The lines of a text a turn wrote, split at lineEnd (the console's is the
// platform's, standard error's a line feed), as JSON texts.
Json linesJson(std::string_view text, std::string_view lineEnd);

// A message text with its CR line ends as lines: the empty piece after a
// final CR is no line of its own.
std::vector<std::string> linesOf(std::string_view text);

}  // namespace zorvik::tools
