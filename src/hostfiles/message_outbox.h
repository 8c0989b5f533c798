#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/folder.h"

namespace zorvik {

// The host's outbox: the index MESSPNT.TMP (a count, then one 8-byte entry per
// message) and the encoded texts in MESS.TMP, each directly behind the one of
// the previous entry.
namespace outbox {

// "000" + the decimal form of id, last three characters: 1234 -> "234",
// -5 -> "0-5".
std::string threeDigitId(std::int16_t id);
// The host stores every byte shifted by 13; bytes that would pass 254 become
// a shifted blank.
std::uint8_t encodeByte(std::uint8_t byte);

}  // namespace outbox

// Appends one message, "(-" + kindTag + id + ")" + text, for a player 1 … 11;
// any other recipient gets nothing and no file is touched.
void sendPlayerMessage(const Folder& game, std::int16_t recipient, std::string_view kindTag, std::int16_t id,
                       std::string_view text);

}  // namespace zorvik
