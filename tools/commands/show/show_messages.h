#pragma once

#include <optional>
#include <ostream>
#include <vector>

#include "commands/shell/report_output.h"
#include "gamefiles/game_reader.h"
#include "gamefiles/outbox_contents.h"

namespace zorvik::tools {

// zrvtool messages: the outbox decoded, one block per message.
Json messageFacts(GameReader& game, std::optional<int> player);
void printMessages(const Json& facts, std::ostream& out);

// One message as the tools show it in JSON; also used by the dry run.
Json messageJson(const OutboxMessage& message);
// The block of one message in text.
void printMessage(const Json& message, std::ostream& out);

}  // namespace zorvik::tools
