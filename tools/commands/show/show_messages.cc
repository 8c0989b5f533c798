#include "commands/show/show_messages.h"

#include "gamefiles/printable_text.h"

namespace zorvik::tools {

Json messageJson(const OutboxMessage& message) {
  Json lines = Json::array();
  for (const std::string& line : linesOf(message.body())) lines.push_back(utf8FromBytes(line));
  std::string header = message.header();
  return {{"number", message.number},
          {"recipient", message.recipient},
          {"header", utf8FromBytes(header)},
          {"kind", utf8FromBytes(message.kindTag())},
          {"id", utf8FromBytes(message.id())},
          {"lines", lines},
          {"text", utf8FromBytes(message.body())}};  // lines alone lose whether the last one ends in CR
}

Json messageFacts(GameReader& game, std::optional<int> player) {
  std::string shortfall;
  std::vector<OutboxMessage> messages = readOutbox(game, &shortfall);
  Json shown = Json::array();
  for (const OutboxMessage& message : messages) {
    if (!player || message.recipient == *player) shown.push_back(messageJson(message));
  }
  return {{"player", player ? Json(*player) : Json()},
          {"total", messages.size()},
          {"messages", shown},
          {"warning", shortfall.empty() ? Json() : Json("MESSPNT.TMP: " + shortfall)}};
}

void printMessage(const Json& message, std::ostream& out) {
  out << "--- message " << message["number"].get<int>() << " to player " << message["recipient"].get<int>() << ": ";
  std::string header = message["header"].get<std::string>();
  out << (header.empty() ? "(no header)" : shownText(message["header"])) << "\n";
  for (const Json& line : message["lines"]) out << shownText(line) << "\n";
}

void printMessages(const Json& facts, std::ostream& out) {
  if (!facts["warning"].is_null()) out << "warning: " << facts["warning"].get<std::string>() << "\n";
  for (const Json& message : facts["messages"]) printMessage(message, out);
  std::size_t total = facts["total"].get<std::size_t>();
  std::size_t shown = facts["messages"].size();
  if (facts["player"].is_null()) {
    out << total << (total == 1 ? " message" : " messages") << " in the outbox\n";
  } else {
    out << shown << " of " << total << (total == 1 ? " message" : " messages") << " in the outbox, to player "
        << facts["player"].get<int>() << "\n";
  }
}

}  // namespace zorvik::tools
