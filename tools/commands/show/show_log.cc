#include "commands/show/show_log.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "gamefiles/printable_text.h"

namespace zorvik::tools {

namespace {

// The columns are as wide as their widest possible cell ("MM-DD-YYYY",
// "actions" over at most six characters), so that rows can be written
// before the rest of the log is read.
std::string tableLine(std::string_view date, std::string_view actions, std::string_view status) {
  constexpr std::size_t kDateWidth = 10;
  constexpr std::size_t kActionsWidth = 7;
  std::string line(date);
  line.append(kDateWidth - std::min(kDateWidth, date.size()), ' ');
  line += "  ";
  line.append(kActionsWidth - std::min(kActionsWidth, actions.size()), ' ');
  line += actions;
  line += "  ";
  line += status;
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line + "\n";
}

std::string tableRow(const LogEntry& entry) {
  std::string damage = entry.problem.empty() ? "" : "  (damaged: " + entry.problem + ")";
  if (!entry.actions) return tableLine("?", "?", printable(entry.line) + damage);
  return tableLine(entry.date, std::to_string(*entry.actions), printable(entry.status) + damage);
}

const std::string kTableHead = tableLine("date", "actions", "status");

Json problemJson(const std::string& problem) { return problem.empty() ? Json() : Json(problem); }

// "12-21-2024" as "2024-12-21"; null where the rules' date is not whole.
std::string isoDate(const std::string& date) {
  auto digits = [&](std::size_t from, std::size_t count) {
    for (std::size_t k = from; k < from + count; ++k) {
      if (date[k] < '0' || date[k] > '9') return false;
    }
    return true;
  };
  bool whole = date.size() == 10 && digits(0, 2) && date[2] == '-' && digits(3, 2) && date[5] == '-' && digits(6, 4);
  if (!whole) return "null";
  return "\"" + date.substr(6, 4) + "-" + date.substr(0, 2) + "-" + date.substr(3, 2) + "\"";
}

std::string jsonText(std::string_view bytes) {
  return Json(utf8FromBytes(bytes)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// An entry as writeJson would give it two levels into a document, written
// without making a JSON value of it, which would cost most of the time.
std::string nestedJson(const LogEntry& entry) {
  std::string text = "    {\n      \"date\": ";
  text += entry.actions ? jsonText(entry.date) : "null";
  text += ",\n      \"isoDate\": ";
  text += entry.actions ? isoDate(entry.date) : "null";
  text += ",\n      \"actions\": ";
  text += entry.actions ? std::to_string(*entry.actions) : "null";
  text += ",\n      \"status\": ";
  text += entry.actions ? jsonText(entry.status) : "null";
  text += ",\n      \"line\": " + jsonText(entry.line);
  text += ",\n      \"problem\": ";
  text += entry.problem.empty() && entry.actions ? "null" : jsonText(entry.problem);
  return text + "\n    }";
}

}  // namespace

Json logEntryJson(const LogEntry& entry) {
  if (!entry.actions) {
    return {{"date", Json()},     {"isoDate", Json()}, {"actions", Json()},
            {"status", Json()},   {"line", utf8FromBytes(entry.line)}, {"problem", entry.problem}};
  }
  return {{"date", entry.date},
          {"isoDate", Json::parse(isoDate(entry.date))},
          {"actions", *entry.actions},
          {"status", utf8FromBytes(entry.status)},
          {"line", utf8FromBytes(entry.line)},
          {"problem", problemJson(entry.problem)}};
}

void writeLog(GameReader& game, std::optional<std::int64_t> last, bool json, std::ostream& out) {
  // No log, or an empty one that a failed first turn may leave: no turn yet.
  std::optional<GameReader::Found> log = game.find("ZORVIK.LOG");
  if (!log || (log->kind == EntryKind::file && log->size == 0)) {
    if (json) {
      out << "{\n  \"entries\": [],\n  \"problem\": null\n}\n";
    } else {
      out << "ZORVIK.LOG: no entries: no turn has completed in this game yet\n";
    }
    return;
  }
  LogReader reader(game, last);
  std::optional<LogEntry> entry = reader.next();
  const std::string& problem = reader.leadingProblem();
  if (json) {
    out << "{\n  \"entries\": [";
    bool any = false;
    for (; entry && out; entry = reader.next(), any = true) {
      out << (any ? ",\n" : "\n") << nestedJson(*entry);
    }
    out << (any ? "\n  ]" : "]") << ",\n  \"problem\": " << problemJson(problem).dump(-1, ' ', false, Json::error_handler_t::replace) << "\n}\n";
    return;
  }
  if (!problem.empty()) out << "warning: ZORVIK.LOG: " << problem << "\n";
  out << kTableHead;
  for (; entry && out; entry = reader.next()) out << tableRow(*entry);
}

void printLogEntries(const Json& entries, std::ostream& out) {
  out << kTableHead;
  for (const Json& json : entries) {
    LogEntry entry;
    if (!json["actions"].is_null()) {
      entry.date = json["date"].get<std::string>();
      entry.actions = json["actions"].get<std::int32_t>();
      entry.status = bytesFromUtf8(json["status"].get<std::string>());
    }
    entry.line = bytesFromUtf8(json["line"].get<std::string>());
    if (!json["problem"].is_null()) entry.problem = json["problem"].get<std::string>();
    out << tableRow(entry);
  }
}

}  // namespace zorvik::tools
