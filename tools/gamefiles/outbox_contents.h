#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "gamefiles/game_reader.h"
#include "hostfiles/message_outbox.h"

namespace zorvik::tools {

// Where the texts of the host's outbox stand, as MESSPNT.TMP lists them.
struct OutboxEntry {
  int number = 0;  // from 1, in index order
  std::int16_t recipient = 0;
  std::int32_t textStart = 0;  // 1-based position in MESS.TMP
  std::int16_t textLength = 0;
};

// One message of the outbox, decoded.
struct OutboxMessage {
  int number = 0;
  std::int16_t recipient = 0;
  std::int32_t textStart = 0;
  std::string text;  // header included, e.g. "(-ps017)..."

  // "(-" kind id ")" when the text begins with such a header, else "".
  std::string header() const;
  std::string kindTag() const { return header().empty() ? std::string() : text.substr(2, 2); }
  std::string id() const { return header().empty() ? std::string() : text.substr(4, 3); }
  std::string body() const { return text.substr(header().size()); }
};

inline constexpr std::int16_t kOutboxLimit = outbox::kLargestMessageCount;

struct OutboxIndex {
  std::vector<OutboxEntry> entries;
  std::string damage;  // why the index cannot be used; "" when it can
};

// The entries of an index; an empty index has none. A count below 0, more
// entries counted than the index holds, or an entry with a start before the
// file's first byte or a negative length make it damaged.
OutboxIndex parseOutboxIndex(std::span<const std::uint8_t> index);

// The host stores every byte 13 higher, and bytes that would pass 254 as a
// shifted blank; so a stored 45 comes back as a blank.
std::string decodeOutboxText(std::span<const std::uint8_t> stored);

// Every message of the outbox in the directory. No outbox at all is no
// messages; a text that lies beyond the end of MESS.TMP is a ToolFailure.
std::vector<OutboxMessage> readOutbox(GameReader& game);

// Only the messages from number first on (from 1), for what a turn appended.
std::vector<OutboxMessage> readOutboxFrom(GameReader& game, int first);

// The count of MESSPNT.TMP, 0 when there is none. Throws only when the file
// cannot be read.
std::int16_t outboxCount(GameReader& game);

}  // namespace zorvik::tools
