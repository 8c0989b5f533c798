#include "outbox_reader.h"

#include "gamefiles/game_reader.h"
#include "platform/posix_system_calls.h"

namespace zorvik::gamekit {

std::vector<OutboxMessage> readOutbox(const std::string& directory) {
  PosixSystemCalls system;
  tools::GameReader game(system, directory);
  return tools::readOutbox(game);
}

}  // namespace zorvik::gamekit
