#include "outbox_reader.h"

#include "game_builder.h"

namespace zorvik::gamekit {

namespace {

std::int32_t int32At(const Bytes& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (std::size_t k = 4; k-- > 0;) value = (value << 8) | bytes.at(offset + k);
  return static_cast<std::int32_t>(value);
}

}  // namespace

std::vector<OutboxMessage> readOutbox(const std::string& directory) {
  std::string prefix = asDirectory(directory);
  Bytes index = readBytes(findIgnoringCase(prefix, "MESSPNT.TMP"));
  Bytes texts = readBytes(findIgnoringCase(prefix, "MESS.TMP"));
  std::vector<OutboxMessage> messages;
  if (index.size() < 2) return messages;
  std::int16_t count = int16At(index, 0);
  for (std::int16_t n = 1; n <= count; ++n) {
    std::size_t entry = 2 + 8 * static_cast<std::size_t>(n - 1);
    OutboxMessage message;
    message.recipient = int16At(index, entry);
    message.textStart = int32At(index, entry + 2);
    std::int16_t length = int16At(index, entry + 6);
    for (std::int16_t k = 0; k < length; ++k) {
      std::uint8_t stored = texts.at(static_cast<std::size_t>(message.textStart - 1 + k));
      message.text += static_cast<char>(stored == 45 ? 32 : stored - 13);
    }
    messages.push_back(message);
  }
  return messages;
}

}  // namespace zorvik::gamekit
