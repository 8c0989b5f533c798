#pragma once

#include <string>
#include <vector>

#include "gamefiles/outbox_contents.h"

namespace zorvik::gamekit {

using OutboxMessage = tools::OutboxMessage;

// The messages of MESSPNT.TMP and MESS.TMP in the directory (names in any
// letter case), in index order; a damaged outbox throws.
std::vector<OutboxMessage> readOutbox(const std::string& directory);

}  // namespace zorvik::gamekit
