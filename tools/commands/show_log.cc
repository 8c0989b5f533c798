#include "commands/show_log.h"

#include "gamefiles/printable_text.h"

namespace zorvik::tools {

Json logEntryJson(const LogEntry& entry) {
  if (!entry.actions) {
    return {{"date", Json()}, {"actions", Json()}, {"status", Json()}, {"line", utf8FromBytes(entry.line)},
            {"problem", entry.problem}};
  }
  return {{"date", entry.date},
          {"actions", *entry.actions},
          {"status", utf8FromBytes(entry.status)},
          {"line", utf8FromBytes(entry.line)},
          {"problem", entry.problem.empty() ? Json() : Json(entry.problem)}};
}

Json logFacts(GameReader& game, std::optional<std::int64_t> last) {
  LogContents contents = readLog(game, last);
  Json entries = Json::array();
  for (const LogEntry& entry : contents.entries) entries.push_back(logEntryJson(entry));
  return {{"entries", entries},
          {"problem", contents.leadingProblem.empty() ? Json() : Json(contents.leadingProblem)}};
}

void printLogEntries(const Json& entries, std::ostream& out) {
  std::vector<std::vector<std::string>> rows{{"date", "actions", "status"}};
  for (const Json& entry : entries) {
    if (entry["actions"].is_null()) {
      rows.push_back({"?", "?", shownText(entry["line"]) + "  (damaged: " + entry["problem"].get<std::string>() + ")"});
      continue;
    }
    std::string status = shownText(entry["status"]);
    if (!entry["problem"].is_null()) status += "  (damaged: " + entry["problem"].get<std::string>() + ")";
    rows.push_back({entry["date"].get<std::string>(), std::to_string(entry["actions"].get<int>()), status});
  }
  out << formatTable(rows, "lrl");
}

void printLog(const Json& facts, std::ostream& out) {
  if (!facts["problem"].is_null()) out << "warning: ZORVIK.LOG: " << facts["problem"].get<std::string>() << "\n";
  printLogEntries(facts["entries"], out);
}

}  // namespace zorvik::tools
