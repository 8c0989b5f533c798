#include "gamefiles/outbox_contents.h"

#include "gamefiles/counted.h"
#include "gamefiles/tool_failure.h"
#include "hostfiles/little_endian.h"

namespace zorvik::tools {

namespace {

constexpr std::size_t kEntrySize = 8;
constexpr std::int64_t kLargestIndex = 2 + std::int64_t{kEntrySize} * kOutboxLimit;

template <typename Value>
Value valueAt(std::span<const std::uint8_t> bytes, std::size_t offset) {
  std::array<std::uint8_t, sizeof(Value)> raw{};
  for (std::size_t k = 0; k < raw.size(); ++k) raw[k] = bytes[offset + k];
  return recordFromBytes<LittleEndian<Value>>(raw).get();
}

// Both files of the outbox, or none when the game has no outbox.
struct OutboxFiles {
  std::optional<GameReader::Found> index;
  std::optional<GameReader::Found> texts;
};

OutboxFiles findOutbox(GameReader& game) {
  OutboxFiles files{game.find("MESSPNT.TMP"), game.find("MESS.TMP")};
  return files;
}

}  // namespace

std::string OutboxMessage::header() const {
  bool has = text.size() >= 8 && text[0] == '(' && text[1] == '-' && text[7] == ')';
  return has ? text.substr(0, 8) : std::string();
}

OutboxIndex parseOutboxIndex(std::span<const std::uint8_t> index, IndexReading reading) {
  if (index.empty()) return {};
  if (index.size() < 2) return {{}, "1 byte, too short to hold its message count", ""};
  std::int16_t count = valueAt<std::int16_t>(index, 0);
  if (count < 0) return {{}, "its message count is " + std::to_string(count), ""};
  std::size_t held = (index.size() - 2) / kEntrySize;
  std::size_t needed = 2 + kEntrySize * static_cast<std::size_t>(count);
  Bytes padded;
  std::string shortfall;
  if (static_cast<std::size_t>(count) > held && reading == IndexReading::asTheTurnDoes) {
    shortfall = counted(static_cast<std::int64_t>(needed - index.size()), "byte") + " short of the " + std::to_string(count) +
                " entries it counts; read as a turn reads it, with zeros in their place";
    padded.assign(index.begin(), index.end());
    padded.resize(needed);
    index = padded;
  } else if (static_cast<std::size_t>(count) > held) {
    return {{}, "it counts " + std::to_string(count) + " messages but holds entries for " + std::to_string(held), ""};
  }
  OutboxIndex parsed;
  parsed.shortfall = shortfall;
  parsed.entries.reserve(static_cast<std::size_t>(count));
  for (int n = 1; n <= count; ++n) {
    std::size_t at = 2 + kEntrySize * static_cast<std::size_t>(n - 1);
    OutboxEntry entry{n, valueAt<std::int16_t>(index, at), valueAt<std::int32_t>(index, at + 2),
                      valueAt<std::int16_t>(index, at + 6)};
    if (entry.textStart < 1 || entry.textLength < 0) {
      return {{}, "message " + std::to_string(n) + " starts at " + std::to_string(entry.textStart) + " with length " +
                      std::to_string(entry.textLength), ""};
    }
    parsed.entries.push_back(entry);
  }
  return parsed;
}

std::string decodeOutboxText(std::span<const std::uint8_t> stored) {
  std::string text;
  text.reserve(stored.size());
  for (std::uint8_t byte : stored) text += static_cast<char>(byte == 45 ? 32 : static_cast<std::uint8_t>(byte - 13));
  return text;
}

std::int16_t outboxCount(GameReader& game) {
  std::optional<GameReader::Found> index = game.find("MESSPNT.TMP");
  if (!index) return 0;
  Bytes count = game.read(*index, 0, 2);
  if (count.size() < 2) return 0;
  return valueAt<std::int16_t>(count, 0);
}

std::vector<OutboxMessage> readOutboxFrom(GameReader& game, int first, std::string* shortfall) {
  OutboxFiles files = findOutbox(game);
  if (!files.index) {
    if (files.texts && files.texts->size > 0) {
      throw ToolFailure(files.texts->path + ": holds texts, but the index MESSPNT.TMP is missing");
    }
    return {};
  }
  Bytes index = game.readAll(*files.index, kLargestIndex + 1024);
  OutboxIndex parsed = parseOutboxIndex(index, IndexReading::asTheTurnDoes);
  if (!parsed.damage.empty()) throw ToolFailure(files.index->path + ": damaged: " + parsed.damage);
  if (shortfall) *shortfall = parsed.shortfall;
  std::vector<OutboxMessage> messages;
  std::int64_t textsSize = files.texts ? files.texts->size : 0;
  std::string textsPath = files.texts ? files.texts->path : game.directory() + "MESS.TMP";
  for (const OutboxEntry& entry : parsed.entries) {
    if (entry.number < first) continue;
    std::int64_t end = std::int64_t{entry.textStart} - 1 + entry.textLength;
    if (end > textsSize) {
      throw ToolFailure(textsPath + ": damaged: message " + std::to_string(entry.number) + " reaches byte " +
                        std::to_string(end) + ", but the file holds " + std::to_string(textsSize));
    }
    Bytes stored = entry.textLength == 0 ? Bytes() : game.read(*files.texts, entry.textStart - 1, entry.textLength);
    if (static_cast<std::int64_t>(stored.size()) != entry.textLength) throw ToolFailure(textsPath + ": shrank while it was read");
    messages.push_back({entry.number, entry.recipient, entry.textStart, decodeOutboxText(stored)});
  }
  return messages;
}

std::vector<OutboxMessage> readOutbox(GameReader& game, std::string* shortfall) {
  return readOutboxFrom(game, 1, shortfall);
}

}  // namespace zorvik::tools
