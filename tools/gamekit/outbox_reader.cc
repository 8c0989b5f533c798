#include "outbox_reader.h"

#include <memory>

#include "gamefiles/game_reader.h"
#include "platform/native_process.h"

namespace zorvik::gamekit {

std::vector<OutboxMessage> readOutbox(const std::string& directory) {
  std::unique_ptr<SystemCalls> system = native::systemCalls();
  tools::GameReader game(*system, directory);
  return tools::readOutbox(game);
}

}  // namespace zorvik::gamekit
