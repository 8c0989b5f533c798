#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/folder.h"

namespace zorvik {

// The host's outbox: the index MESSPNT.TMP (a count, then one 8-byte entry per
// message) and the encoded texts in MESS.TMP, each directly behind the one of
// the previous entry.
namespace outbox {

inline constexpr std::string_view kIndexFile = "MESSPNT.TMP";
inline constexpr std::string_view kTextFile = "MESS.TMP";
// The most messages the index can count: one more wraps the signed count,
// which puts the next entry before the file's start (failure 63).
inline constexpr std::int16_t kLargestMessageCount = 32767;

// "000" + the decimal form of id, last three characters: 1234 -> "234",
// -5 -> "0-5".
std::string threeDigitId(std::int16_t id);
// The host stores every byte shifted by 13; bytes that would pass 254 become
// a shifted blank.
std::uint8_t encodeByte(std::uint8_t byte);

}  // namespace outbox

// The outbox of one game as a run writes it. Every message opens and closes
// both files; the outbox only remembers the count and the end of the texts
// that it wrote itself last, so that the next message of the run needs no
// read (nobody else writes the outbox while the run holds the game).
class MessageOutbox {
 public:
  explicit MessageOutbox(const Folder& game) : game_(&game) {}

  // Appends one message, "(-" + kindTag + id + ")" + text, for a player
  // 1 … 11; any other recipient gets nothing and no file is touched.
  void send(std::int16_t recipient, std::string_view kindTag, std::int16_t id, std::string_view text);

 private:
  struct IndexEnd {
    std::int16_t count;
    std::int32_t nextStart;  // 1-based position in MESS.TMP of the next text
  };
  std::int32_t addIndexEntry(std::int16_t recipient, std::int16_t length);

  const Folder* game_;
  std::optional<IndexEnd> written_;
  // Kept from message to message: a turn may send thousands.
  std::string message_;
  std::vector<std::uint8_t> encoded_;
};

inline void sendPlayerMessage(MessageOutbox& outbox, std::int16_t recipient, std::string_view kindTag,
                              std::int16_t id, std::string_view text) {
  outbox.send(recipient, kindTag, id, text);
}

}  // namespace zorvik
