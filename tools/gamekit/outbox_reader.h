#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zorvik::gamekit {

// One message of the host's outbox, decoded.
struct OutboxMessage {
  std::int16_t recipient = 0;
  std::int32_t textStart = 0;
  std::string text;  // header included, e.g. "(-ps017)..."

  std::string kindTag() const { return text.substr(2, 2); }
  std::string id() const { return text.substr(4, 3); }
  std::string body() const { return text.size() > 8 ? text.substr(8) : std::string(); }
};

// The messages of MESSPNT.TMP and MESS.TMP in the directory (names in any
// letter case), in index order.
// Encoded bytes go back by 13; a stored 45 comes back as a blank.
std::vector<OutboxMessage> readOutbox(const std::string& directory);

}  // namespace zorvik::gamekit
