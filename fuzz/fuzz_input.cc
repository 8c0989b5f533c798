#include "fuzz_input.h"

#include <algorithm>
#include <optional>

namespace zorvik::fuzz {

std::uint8_t ByteReader::u8() { return atEnd() ? 0 : input_[at_++]; }

std::uint16_t ByteReader::u16() {
  std::uint16_t low = u8();
  return static_cast<std::uint16_t>(low | (u8() << 8));
}

std::uint32_t ByteReader::u32() {
  std::uint32_t low = u16();
  return low | (static_cast<std::uint32_t>(u16()) << 16);
}

Bytes ByteReader::bytes(std::size_t count) {
  std::size_t available = atEnd() ? 0 : std::min(count, input_.size() - at_);
  Bytes taken(input_.begin() + static_cast<std::ptrdiff_t>(at_),
              input_.begin() + static_cast<std::ptrdiff_t>(at_ + available));
  at_ += available;
  return taken;
}

void ByteWriter::u16(std::uint16_t value) {
  u8(static_cast<std::uint8_t>(value & 0xffu));
  u8(static_cast<std::uint8_t>(value >> 8));
}

void ByteWriter::u32(std::uint32_t value) {
  u16(static_cast<std::uint16_t>(value & 0xffffu));
  u16(static_cast<std::uint16_t>(value >> 16));
}

namespace {

std::string readName(ByteReader& input) {
  std::uint8_t length = input.u8();
  if (length == 0) return std::string(kKnownNames[input.u8() % kKnownNames.size()]);
  Bytes raw = input.bytes(length);
  return std::string(raw.begin(), raw.end());
}

void writeName(ByteWriter& output, const std::string& name) {
  auto known = std::find(kKnownNames.begin(), kKnownNames.end(), name);
  if (known != kKnownNames.end()) {
    output.u8(0);
    output.u8(static_cast<std::uint8_t>(known - kKnownNames.begin()));
    return;
  }
  std::size_t length = std::min<std::size_t>(name.size(), 255);
  output.u8(static_cast<std::uint8_t>(length));
  output.bytes(std::span(reinterpret_cast<const std::uint8_t*>(name.data()), length));
}

}  // namespace

Bytes readJournalEntry(ByteReader& input, const std::string& currentDirectory) {
  journal::Entry entry;
  entry.kind = static_cast<journal::Kind>(input.u8());
  entry.place = static_cast<journal::Place>(input.u8());
  entry.existed = (input.u8() & 1) != 0;
  entry.name = readName(input);
  entry.newName = readName(input);
  if (entry.kind == journal::Kind::currentDirectory) entry.name = currentDirectory;
  entry.size = input.u32();
  entry.offset = input.u32();
  Bytes data = input.bytes(input.u16());
  return journal::encodeEntry(entry, data);
}

void writeJournalEntry(ByteWriter& output, const journal::Entry& entry, std::span<const std::uint8_t> data) {
  output.u8(static_cast<std::uint8_t>(entry.kind));
  output.u8(static_cast<std::uint8_t>(entry.place));
  output.u8(entry.existed ? 1 : 0);
  writeName(output, entry.kind == journal::Kind::currentDirectory ? std::string("/") : entry.name);
  writeName(output, entry.newName);
  output.u32(static_cast<std::uint32_t>(entry.size));
  output.u32(static_cast<std::uint32_t>(entry.offset));
  std::size_t length = std::min<std::size_t>(data.size(), 0xffff);
  output.u16(static_cast<std::uint16_t>(length));
  output.bytes(data.first(length));
}

void appendToJournal(Bytes& journalBytes, const Bytes& encodedEntry) {
  if (journalBytes.size() < journal::kHeaderSize) journalBytes = journal::emptyJournal();
  std::uint16_t version = 0;
  std::optional<journal::Header> counted = journal::decodeHeaderSlot(
      std::span(journalBytes).subspan(journal::kHeaderSlotSize, journal::kHeaderSlotSize), version);
  journalBytes.insert(journalBytes.end(), encodedEntry.begin(), encodedEntry.end());
  journal::Header header{1, counted ? counted->entries + 1 : 1, static_cast<std::int64_t>(journalBytes.size())};
  auto slot = journal::encodeHeaderSlot(header);
  std::copy(slot.begin(), slot.end(), journalBytes.begin() + journal::headerSlotAt(header.batch));
}

}  // namespace zorvik::fuzz
