#include "hostfiles/message_outbox.h"

#include <array>

#include "hostfiles/game_limits.h"
#include "hostfiles/little_endian.h"
#include "hostfiles/wrapping_arithmetic.h"
#include "platform/byte_text.h"

namespace zorvik {

namespace outbox {

std::string threeDigitId(std::int16_t id) {
  std::string digits = "000";
  if (id < 0) digits += '-';
  digits += std::to_string(id < 0 ? -static_cast<int>(id) : static_cast<int>(id));
  return digits.substr(digits.size() - 3);
}

std::uint8_t encodeByte(std::uint8_t byte) {
  constexpr std::uint8_t kShift = 13;
  constexpr std::uint8_t kBlank = 32;
  return static_cast<std::uint8_t>((byte <= 241 ? byte : kBlank) + kShift);
}

}  // namespace outbox

namespace {

struct OutboxEntry {
  Int16LE recipient;
  Int32LE textStart;  // 1-based position in MESS.TMP
  Int16LE textLength;
};
static_assert(sizeof(OutboxEntry) == 8);

// Entry n lies at 1-based position 8n - 5, offset 8n - 6. A damaged count can
// put it before the file's start; the file layer refuses that (failure 63).
std::int64_t entryOffset(std::int16_t n) { return std::int64_t{8} * n - 6; }

}  // namespace

// Appends the entry for a message of length bytes; returns where its text goes.
std::int32_t MessageOutbox::addIndexEntry(std::int16_t recipient, std::int16_t length) {
  File index = game_->open(outbox::kIndexFile);
  // The count says which entries a reader takes: on the disk only after them.
  index.writeLeadLast(2);
  std::int16_t oldCount = 0;
  std::int32_t start = 1;
  if (written_) {
    oldCount = written_->count;
    start = written_->nextStart;
  } else {
    std::array<std::uint8_t, 2> countBytes{};
    index.read(0, countBytes);
    oldCount = recordFromBytes<Int16LE>(countBytes);
  }
  std::int16_t n = add16(oldCount, 1);
  index.write(0, bytesOf(Int16LE(n)));

  if (!written_ && n > 1) {
    std::array<std::uint8_t, sizeof(OutboxEntry)> previousBytes{};
    index.read(entryOffset(add16(n, -1)), previousBytes);
    auto previous = recordFromBytes<OutboxEntry>(previousBytes);
    start = add32(previous.textStart, previous.textLength);
  }
  OutboxEntry entry;
  entry.recipient = recipient;
  entry.textStart = start;
  entry.textLength = length;
  index.write(entryOffset(n), bytesOf(entry));
  index.close();
  written_ = IndexEnd{n, add32(start, length)};
  return start;
}

void MessageOutbox::send(std::int16_t recipient, std::string_view kindTag, std::int16_t id, std::string_view text) {
  std::string& message = message_;
  message.assign("(-");
  appendText(message, kindTag);
  appendText(message, outbox::threeDigitId(id));
  appendText(message, ")");
  appendText(message, text);
  if (!isPlayer(recipient)) return;

  // The texts are opened first: the turn's commit writes its files in the
  // order of their first use, so the texts are on the disk before the index
  // entries that point at them.
  File texts = game_->open(outbox::kTextFile);
  std::int32_t start = addIndexEntry(recipient, static_cast<std::int16_t>(message.size()));
  // Plain pointers: a store through a byte pointer could alias the
  // containers' own fields, which would be read again for every byte.
  std::size_t length = message.size();
  encoded_.resize(length);
  const char* from = message.data();
  std::uint8_t* to = encoded_.data();
  for (std::size_t k = 0; k < length; ++k) to[k] = outbox::encodeByte(static_cast<std::uint8_t>(from[k]));
  texts.write(std::int64_t{start} - 1, encoded_);
  texts.close();
  ++sent_;
}

}  // namespace zorvik
