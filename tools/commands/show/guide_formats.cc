/*
 * Renders the JSON facts of the players' guide as plain text, Markdown, HTML or a list of friendly
 * codes. For the first three, documentOf turns the facts into a Document of blocks, section by
 * section, and one renderer per format walks those blocks: wording belongs in the add functions,
 * layout in the renderers. The friendly code list skips the blocks and reads the facts directly.
 * The facts must have the keys and states that guideFacts writes, since lookups on const Json
 * create no missing key.
 */
#include "commands/show/guide_formats.h"

#include <algorithm>
#include <vector>

#include "gamefiles/printable_text.h"

namespace zorvik::tools {

namespace {

// The guide as a few kinds of block, which each format lays out its own way.
struct Block {
  enum class Kind { heading, paragraph, table, steps, example };
  Kind kind = Kind::paragraph;
  int level = 2;                                // heading: 1 or 2
  std::string text;                             // heading, paragraph, example's caption
  std::vector<std::string> header;              // table
  // Each row needs at least one cell and no more cells than header has: asText reads row[0]
  // unchecked, and asText and asHtml look up header[column] for the cells they label.
  std::vector<std::vector<std::string>> rows;   // table
  std::vector<std::string> lines;               // steps, example
};

using Document = std::vector<Block>;

// Throws when the value is not a string, null included, so a fact that may be null has to be
// tested first, as hullName is in addShipRules.
std::string str(const Json& value) { return value.get<std::string>(); }

Block heading(int level, std::string text) { return {Block::Kind::heading, level, std::move(text), {}, {}, {}}; }
Block paragraph(std::string text) { return {Block::Kind::paragraph, 0, std::move(text), {}, {}, {}}; }
Block table(std::vector<std::string> header, std::vector<std::vector<std::string>> rows) {
  return {Block::Kind::table, 0, "", std::move(header), std::move(rows), {}};
}
Block steps(std::vector<std::string> lines) { return {Block::Kind::steps, 0, "", {}, {}, std::move(lines)}; }
Block example(std::string caption, const Json& lines) {
  Block block{Block::Kind::example, 0, std::move(caption), {}, {}, {}};
  for (const Json& line : lines) block.lines.push_back(str(line));
  return block;
}

// Sorts the buildings by state: those that work share one table, and each of the others gets a
// paragraph made from its note. buildingFacts writes a note for exactly the states other than
// "works", so the second loop may read it without asking whether it exists.
void addBuildings(Document& document, const Json& facts) {
  document.push_back(heading(2, "Buildings"));
  document.push_back(paragraph(
      "Set a building's order code as the friendly code of a planet you own. Zorvik builds it when the planet "
      "may have one more and can pay from its own supplies and megacredits: then the code becomes the "
      "confirmation code and you get a message. An order that cannot be carried out waits: the code stays, "
      "and the order is tried again every turn. A building acts every turn, from the turn it is built. A "
      "planet that is left without an owner loses its buildings for good."));
  std::vector<std::vector<std::string>> rows;
  // Points at the first working building, whose message serves as the example. It points into
  // facts, which does not change here, so it stays valid; null means that no building works and
  // the example is left out.
  const Json* shown = nullptr;
  for (const Json& building : facts["buildings"]) {
    if (str(building["state"]) != "works") continue;
    if (shown == nullptr) shown = &building;
    rows.push_back({str(building["orderCode"]), str(building["confirmationCode"]), str(building["name"]),
                    str(building["cost"]), str(building["everyTurn"]), str(building["limit"])});
  }
  if (rows.empty()) {
    document.push_back(paragraph("No building does anything in this game."));
  } else {
    document.push_back(table({"Code", "Becomes", "Building", "Costs", "Every turn", "Per planet"}, rows));
  }
  for (const Json& building : facts["buildings"]) {
    if (str(building["state"]) == "works") continue;
    document.push_back(paragraph(str(building["orderCode"]) + " (" + str(building["name"]) +
                                 "): " + str(building["note"]) + "."));
  }
  if (shown != nullptr) {
    document.push_back(example("When a " + str((*shown)["name"]) + " is built on planet 12, its owner reads:",
                               (*shown)["message"]));
  }
}

void addReports(Document& document, const Json& facts) {
  document.push_back(heading(2, "Reports"));
  std::vector<std::vector<std::string>> rows;
  for (const Json& report : facts["reports"]) rows.push_back({str(report["code"]), str(report["asks"])});
  document.push_back(table({"Code", "Asks for"}, rows));
  document.push_back(paragraph("Set them on a planet of yours. A report code stays as it is, so it asks again "
                               "every turn until you change it."));
  // Only reports with an example are shown again below the table. The caption for sts repeats
  // planet 17 and the buildings that reportFacts puts in its example, so the two have to change
  // together; any other code gets the caption that speaks of two messages.
  for (const Json& report : facts["reports"]) {
    if (!report.contains("example")) continue;
    std::string code = str(report["code"]);
    document.push_back(example(code == "sts" ? "A status report of planet 17 with a stadium, two mining research "
                                               "centers and a robotic factory:"
                                             : "The two messages that " + code + " sends in this game:",
                               report["example"]));
  }
}

// When the jump is off, shipRuleFacts leaves out its speed, fuel, coordinates and message, so
// those keys may be read only in the branch that has tested "on".
void addShipRules(Document& document, const Json& facts) {
  document.push_back(heading(2, "Ship rules"));
  const Json& cloaking = facts["shipRules"]["freighterCloaking"];
  const Json& jump = facts["shipRules"]["randomJump"];
  if (cloaking["on"].get<bool>()) {
    std::string player = std::to_string(cloaking["player"].get<int>());
    std::string what = "a ship of player " + player +
                       " with no beam weapons, torpedo launchers or fighter bays, on a hull that has none, with "
                       "fuel aboard and a cloak level of " + std::to_string(cloaking["highestCloakLevel"].get<int>()) +
                       " or less, starts cloaking: its order becomes " +
                       std::to_string(cloaking["cloakOrder"].get<int>()) +
                       " (cloak) and its owner gets a message. It stays cloaked every turn for as long as it keeps "
                       "that order; the friendly code is not changed.";
    std::string codes;
    for (const Json& code : cloaking["codes"]) codes += (codes.empty() ? "" : " or ") + str(code);
    document.push_back(paragraph("Freighter cloaking is on."));
    document.push_back(table({"Code", "For", "What happens"}, {{codes, "ships of player " + player, what}}));
    document.push_back(example("The message:", cloaking["message"]));
  } else {
    document.push_back(paragraph("Freighter cloaking is off in this game: CLK and clk do nothing."));
  }
  if (jump["on"].get<bool>()) {
    std::string hull = std::to_string(jump["hull"].get<int>());
    // A null name means that none was found for the hull; it is caught here because str would
    // throw on it.
    std::string name = jump["hullName"].is_null() ? "its name is not in HULLSPEC.DAT" : str(jump["hullName"]);
    std::string when = "moves at speed " + std::to_string(jump["speed"].get<int>()) +
                       " towards a point other than where it stands, with at least " +
                       std::to_string(jump["fuel"].get<int>()) + " fuel";
    std::string what = "it jumps instead to a random place, " + std::to_string(jump["lowestCoordinate"].get<int>()) +
                       " to " + std::to_string(jump["highestCoordinate"].get<int>()) +
                       " on each axis; the jump uses " + std::to_string(jump["fuel"].get<int>()) +
                       " fuel and stops the ship (speed 0, no course), and its owner gets a message";
    document.push_back(paragraph("The random jump is on. No code is needed: it takes every ship of one hull."));
    document.push_back(table({"Hull", "When a ship of it", "What happens"}, {{hull + " (" + name + ")", when, what}}));
    document.push_back(example("The message:", jump["message"]));
  } else {
    document.push_back(paragraph("The random jump is off in this game: no ship jumps."));
  }
}

void addTurn(Document& document, const Json& facts) {
  document.push_back(heading(2, "One turn"));
  document.push_back(paragraph("Zorvik does these in this order, every turn:"));
  std::vector<std::string> lines;
  for (const Json& step : facts["turnOrder"]) lines.push_back(str(step));
  document.push_back(steps(lines));
  for (const Json& text : facts["timing"]) document.push_back(paragraph(str(text)));
  document.push_back(paragraph("Codes are case-sensitive: sts and STS are two different codes, and Bst or BST "
                               "builds nothing."));
}

// game goes into the title as it is, so the caller prepares it for the format. The level 1 heading
// has to stay first: renderGuide takes the HTML page's title from the front block.
Document documentOf(const Json& facts, const std::string& game) {
  Document document;
  document.push_back(heading(1, "Zorvik in game " + game + ": a guide for players"));
  document.push_back(paragraph("Written on " + str(facts["written"]) + " from the game's settings, which the host "
                               "may change: set con on a planet to receive the values of now. Zorvik is an add-on "
                               "that the host runs every turn; you steer it with friendly codes on your planets "
                               "and ships."));
  addBuildings(document, facts);
  addReports(document, facts);
  addShipRules(document, facts);
  addTurn(document, facts);
  return document;
}

// Words of text, as lines of at most width characters; the first line is
// behind first, the others behind rest. A word longer than a line is cut.
std::string wrapped(const std::string& text, const std::string& first, const std::string& rest, std::size_t width) {
  std::string out;
  std::string line = first;
  bool empty = true;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    while (!word.empty()) {
      // used includes the blank that would go before the word. When it already reaches width, room
      // is set to 0, because the unsigned subtraction would wrap round to a huge number.
      std::size_t used = line.size() + (empty ? 0 : 1);
      std::size_t room = used < width ? width - used : 0;
      if (word.size() <= room) {
        line += (empty ? "" : " ") + word;
        empty = false;
        word.clear();
      } else if (empty) {
        // A word of 25 letters at width 10 with empty prefixes gives lines of 10, 10 and 5. empty
        // stays true, so the remainder is tried again on the fresh line.
        line += word.substr(0, room);
        word = word.substr(room);
        out += line + "\n";
        line = rest;
      } else {
        out += line + "\n";
        line = rest;
        empty = true;
      }
    }
  }
  return out + line + "\n";
}

std::string asText(const Document& document) {
  std::string out;
  for (const Block& block : document) {
    switch (block.kind) {
      case Block::Kind::heading: {
        std::string title = wrapped(block.text, "", "", kGuideTextWidth);
        std::size_t longest = 0;
        // Finds the longest line of a title that may have been wrapped, so that the underline
        // spans it. wrapped ends every line with a line break, so find succeeds each time and end
        // is never npos.
        for (std::size_t at = 0, end; at < title.size(); at = end + 1) {
          end = title.find('\n', at);
          longest = std::max(longest, end - at);
        }
        out += (out.empty() ? "" : "\n") + title + std::string(longest, block.level == 1 ? '=' : '-') + "\n\n";
        break;
      }
      case Block::Kind::paragraph: out += wrapped(block.text, "", "", kGuideTextWidth) + "\n"; break;
      case Block::Kind::table:
        // A table becomes a list, which keeps to the text width whatever the cells hold: the first
        // cell stands alone, and the others follow as "Costs: 10 supplies" behind 4 blanks, with 6
        // on continuation lines.
        for (const std::vector<std::string>& row : block.rows) {
          out += wrapped(row[0], "", "", kGuideTextWidth);
          for (std::size_t column = 1; column < row.size(); ++column) {
            out += wrapped(block.header[column] + ": " + row[column], "    ", "      ", kGuideTextWidth);
          }
          out += "\n";
        }
        break;
      case Block::Kind::steps:
        for (std::size_t step = 0; step < block.lines.size(); ++step) {
          // Continuation lines are indented by the width of the number: 3 blanks for "9. ", 4 for
          // "10. ".
          std::string number = std::to_string(step + 1) + ". ";
          out += wrapped(block.lines[step], number, std::string(number.size(), ' '), kGuideTextWidth);
        }
        out += "\n";
        break;
      case Block::Kind::example:
        out += wrapped(block.text, "", "", kGuideTextWidth);
        for (const std::string& line : block.lines) {
          // messageLines stored these lines as UTF-8, so they are turned back to bytes before
          // printable. The bar is repeated on wrapped lines to show that they still belong to the
          // message.
          out += wrapped(printable(bytesFromUtf8(line)), "    | ", "    | ", kGuideTextWidth);
        }
        out += "\n";
        break;
    }
  }
  return out;
}

// Puts a backslash before characters that Markdown could read as markup; a bare | would start a
// new cell in a table. Code spans and fenced blocks must not go through here, as the backslash
// would show in them.
std::string markdownEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (std::string_view("\\`*_[]<>|#").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

std::string asMarkdown(const Document& document) {
  std::string out;
  for (const Block& block : document) {
    switch (block.kind) {
      case Block::Kind::heading: out += std::string(static_cast<std::size_t>(block.level), '#') + " " + markdownEscaped(block.text) + "\n\n"; break;
      case Block::Kind::paragraph: out += markdownEscaped(block.text) + "\n\n"; break;
      case Block::Kind::table: {
        // Codes as code; they are plain ASCII letters of the catalogue.
        bool codes = block.header.front() == "Code";
        // Writes one table line, header or row. Where the first header is "Code", the first cell
        // of each row becomes a code span and is left unescaped; the header itself stays ordinary
        // text, and the random jump's table, which starts with "Hull", gets no code spans.
        auto rowLine = [&](const std::vector<std::string>& cells, bool header) {
          std::string line = "|";
          for (std::size_t column = 0; column < cells.size(); ++column) {
            bool code = codes && !header && column == 0;
            line += " " + (code ? "`" + cells[column] + "`" : markdownEscaped(cells[column])) + " |";
          }
          return line + "\n";
        };
        out += rowLine(block.header, true);
        out += "|";
        for (std::size_t column = 0; column < block.header.size(); ++column) out += "---|";
        out += "\n";
        for (const std::vector<std::string>& row : block.rows) out += rowLine(row, false);
        out += "\n";
        break;
      }
      case Block::Kind::steps:
        for (std::size_t step = 0; step < block.lines.size(); ++step) {
          out += std::to_string(step + 1) + ". " + markdownEscaped(block.lines[step]) + "\n";
        }
        out += "\n";
        break;
      case Block::Kind::example:
        out += markdownEscaped(block.text) + "\n\n```\n";
        for (const std::string& line : block.lines) out += line + "\n";
        out += "```\n\n";
        break;
    }
  }
  return out;
}

// Goes through the text once, so the ampersand of an entity just put in is not escaped again.
// Double quotes are replaced too because asHtml also places this text inside quoted attributes.
std::string htmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Narrow screens show each table row as a card of labelled cells, so no
// page is wider than the phone; paper gets black on white without breaks
// inside a row.
constexpr std::string_view kStyle =
    "body{font-family:sans-serif;line-height:1.45;margin:0 auto;max-width:60em;padding:0 1em;color:#111;"
    "background:#fff}\n"
    "h1{font-size:1.5em}h2{font-size:1.25em;margin-top:1.6em;border-bottom:1px solid #999}\n"
    "table{border-collapse:collapse;width:100%;margin:0.5em 0 1em}\n"
    "th,td{border:1px solid #999;padding:0.3em 0.5em;text-align:left;vertical-align:top}\n"
    "td{overflow-wrap:anywhere}\n"
    "th{background:#eee}td:first-child{font-family:monospace;font-weight:bold;white-space:nowrap}\n"
    "pre{background:#f4f4f4;padding:0.5em;white-space:pre-wrap;overflow-wrap:anywhere}\n"
    "p,li{overflow-wrap:anywhere}\n"
    "@media (max-width:40em){table,thead,tbody,tr,th,td{display:block}thead{display:none}"
    "tr{border:1px solid #999;margin-bottom:0.6em}td{border:none}"
    "td:first-child{white-space:normal}"
    "td::before{content:attr(data-label) \": \";font-weight:bold;font-family:sans-serif}}\n"
    "@media print{body{max-width:none;font-size:10pt}pre{background:none;border:1px solid #999}"
    "tr,pre{break-inside:avoid}h2{break-after:avoid}}\n";

std::string asHtml(const Document& document, const std::string& title) {
  std::string out = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
                    htmlEscaped(title) + "</title>\n<style>\n" + std::string(kStyle) + "</style>\n</head>\n<body>\n<main>\n";
  for (const Block& block : document) {
    switch (block.kind) {
      case Block::Kind::heading: {
        std::string tag = "h" + std::to_string(block.level);
        out += "<" + tag + ">" + htmlEscaped(block.text) + "</" + tag + ">\n";
        break;
      }
      case Block::Kind::paragraph: out += "<p>" + htmlEscaped(block.text) + "</p>\n"; break;
      case Block::Kind::table:
        out += "<table>\n<thead>\n<tr>";
        for (const std::string& cell : block.header) out += "<th>" + htmlEscaped(cell) + "</th>";
        out += "</tr>\n</thead>\n<tbody>\n";
        for (const std::vector<std::string>& row : block.rows) {
          out += "<tr>";
          for (std::size_t column = 0; column < row.size(); ++column) {
            // data-label repeats the column's header because kStyle hides the table head on narrow
            // screens and shows this label before the cell instead.
            out += "<td data-label=\"" + htmlEscaped(block.header[column]) + "\">" + htmlEscaped(row[column]) + "</td>";
          }
          out += "</tr>\n";
        }
        out += "</tbody>\n</table>\n";
        break;
      case Block::Kind::steps:
        out += "<ol>\n";
        for (const std::string& line : block.lines) out += "<li>" + htmlEscaped(line) + "</li>\n";
        out += "</ol>\n";
        break;
      case Block::Kind::example:
        out += "<p>" + htmlEscaped(block.text) + "</p>\n<pre>";
        for (const std::string& line : block.lines) out += htmlEscaped(line) + "\n";
        out += "</pre>\n";
        break;
    }
  }
  return out + "</main>\n</body>\n</html>\n";
}

// Plain ASCII without commas, at most the length a client's list shows.
std::string fcodeDescription(const std::string& text) {
  // Commas are dropped because they separate the fields of a line. Bytes outside 32 to 126 become
  // a question mark whether char is signed or not, so a UTF-8 character of two bytes gives two.
  // The cut comes last, so dropped commas use up none of the 70 characters.
  std::string out;
  for (char c : text) {
    if (c == ',') continue;
    out += (c >= 32 && c < 127) ? c : '?';
  }
  return out.substr(0, kFcodeDescriptionLength);
}

std::string fcodeLine(const std::string& code, const std::string& flags, const std::string& description) {
  return code + "," + flags + "," + fcodeDescription(description) + "\r\n";
}

// Written without a comma, which fcodeDescription would drop: 10 and 20 give "10 supplies 20 mc".
// One zero is still written out; only two give "free".
std::string shortCost(const Json& building) {
  int supplies = building["costSupplies"].get<int>();
  int mc = building["costMc"].get<int>();
  if (supplies == 0 && mc == 0) return "free";
  return std::to_string(supplies) + " supplies " + std::to_string(mc) + " mc";
}

// A building gives two lines, for its order code and its confirmation code, and only when its
// state is "works", the same test that admits it to the guide's table.
std::string asFcodes(const Json& facts, const std::string& game) {
  std::string out = ";" + fcodeDescription(" Zorvik's friendly codes in game " + game) + "\r\n";
  out += "; written on " + str(facts["written"]) + " from the game's settings\r\n";
  for (const Json& building : facts["buildings"]) {
    if (str(building["state"]) != "works") continue;
    std::string name = str(building["name"]);
    out += fcodeLine(str(building["orderCode"]), "p", "Zorvik: build a " + name + " (" + shortCost(building) + ")");
    out += fcodeLine(str(building["confirmationCode"]), "p", "Zorvik: a " + name + " was built (no order)");
  }
  // The facts decide which of these lines come out and in what order. A report whose code is not
  // in this table gets no line, so a new report code has to be added here too. The comparison
  // minds case, which keeps sts and STS apart.
  static const std::vector<std::pair<std::string, std::string>> kReports{
      {"sts", "Zorvik: status report of this planet"},
      {"STS", "Zorvik: status reports of all your planets"},
      {"con", "Zorvik: send me the settings"},
      {"noc", "Zorvik: no settings messages"}};
  for (const Json& report : facts["reports"]) {
    for (const auto& [code, description] : kReports) {
      if (str(report["code"]) == code) out += fcodeLine(code, "p", description);
    }
  }
  const Json& cloaking = facts["shipRules"]["freighterCloaking"];
  if (cloaking["on"].get<bool>()) {
    // Joins the player's number to the flags, as "s+3" for player 3.
    std::string flags = "s+" + std::to_string(cloaking["player"].get<int>());
    for (const Json& code : cloaking["codes"]) out += fcodeLine(str(code), flags, "Zorvik: cloak this freighter");
  }
  return out;
}

}  // namespace

// Matches the exact lower-case names, so "HTML" gives nullopt, which the caller has to handle.
std::optional<GuideFormat> guideFormatNamed(std::string_view name) {
  if (name == "text") return GuideFormat::text;
  if (name == "markdown") return GuideFormat::markdown;
  if (name == "html") return GuideFormat::html;
  if (name == "fcodes") return GuideFormat::fcodes;
  return std::nullopt;
}

std::string renderGuide(const Json& facts, GuideFormat format) {
  // Text, Markdown and friendly codes take the name turned back to bytes and passed through
  // printable. HTML takes the UTF-8 name from the facts, since the page declares that charset and
  // asHtml escapes the text.
  std::string game = printable(bytesFromUtf8(str(facts["game"])));
  switch (format) {
    case GuideFormat::text: return asText(documentOf(facts, game));
    case GuideFormat::markdown: return asMarkdown(documentOf(facts, game));
    case GuideFormat::html: {
      Document document = documentOf(facts, str(facts["game"]));
      return asHtml(document, document.front().text);
    }
    case GuideFormat::fcodes: return asFcodes(facts, game);
  }
  return "";
}

}  // namespace zorvik::tools
