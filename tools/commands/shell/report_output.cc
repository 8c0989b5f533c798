/*
 * Shapes what the tools print: JSON documents, texts split into lines, and tables. Raw bytes are
 * made UTF-8 on the way into JSON by linesJson, and shownText and shownLine turn such strings back
 * into bytes before making them printable.
 */
#include "commands/shell/report_output.h"

#include <algorithm>

#include "gamefiles/printable_text.h"

namespace zorvik::tools {

void writeJson(const Json& document, std::ostream& out) {
  // With the replace handler, dump does not throw on a string that is not valid UTF-8, as the
  // default handler would.
  out << document.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
}

Json linesJson(std::string_view text, std::string_view lineEnd) {
  Json lines = Json::array();
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(lineEnd, start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(utf8FromBytes(text.substr(start, end - start)));
    // After a final line end start equals the size, so no empty last line is added; without one it
    // steps past the size and the loop ends too.
    start = end + lineEnd.size();
  }
  return lines;
}

std::string formatTable(const std::vector<std::vector<std::string>>& rows, std::string_view alignment) {
  std::vector<std::size_t> widths;
  for (const auto& row : rows) {
    // Rows may differ in length, and widths are counted in bytes.
    if (widths.size() < row.size()) widths.resize(row.size());
    for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
  }
  std::string text;
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      std::string padding(widths[c] - row[c].size(), ' ');
      if (c > 0) line += "  ";
      // A column beyond the end of alignment is set to the left.
      bool right = c < alignment.size() && alignment[c] == 'r';
      line += right ? padding + row[c] : row[c] + padding;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line + "\n";
  }
  return text;
}

std::string shownText(const Json& text) { return printable(bytesFromUtf8(text.get<std::string>())); }

std::string shownLine(const Json& line) { return printableLine(bytesFromUtf8(line.get<std::string>())); }

std::vector<std::string> linesOf(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\r', start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace zorvik::tools
