/*
 * Reads a rollback journal from an open file into JournalContents, without writing to it. The
 * better of the two header slots fixes how many entries must be whole and where they end; those
 * are read strictly, and then whatever whole entries follow them are taken as well. One
 * EntrySequence judges both groups in file order, because what an entry may say depends on those
 * before it. A refusal is returned as words in problem, possibly with the entries accepted up to
 * then still in the result.
 */
#include "journal/journal_reader.h"

#include <algorithm>
#include <array>
#include <optional>

#include "journal/checksum.h"

namespace zorvik::journal {

namespace {

// Little-endian, so it starts at the highest byte: 2C 01 00 00 gives 0x012C, which is 300.
std::uint64_t numberAt(std::span<const std::uint8_t> bytes, std::size_t width) {
  std::uint64_t value = 0;
  for (std::size_t k = width; k-- > 0;) value = (value << 8) | bytes[k];
  return value;
}

// One entry at `at`, read and checked piece by piece; nothing when it is not
// whole within [at, end) or fails its check.
std::optional<Entry> readEntry(File& file, std::int64_t at, std::int64_t end, std::int64_t& next,
                               std::vector<std::uint8_t>& chunk, std::uint16_t version) {
  if (end - at < 8) return std::nullopt;
  std::array<std::uint8_t, 4> lengthBytes{};
  file.read(at, lengthBytes);
  auto length = static_cast<std::int64_t>(numberAt(lengthBytes, 4));
  // The 8 bytes are the length and the checksum around the payload. Checking the length against
  // the room left, before anything is sized by it, keeps a damaged length from causing a huge
  // allocation or a read past end.
  if (length < static_cast<std::int64_t>(kShortestFields) || length > end - at - 8) return std::nullopt;

  // The chunk may take in the start of the data too; the checksum therefore covers only the used
  // bytes here, and the data is read again from dataAt in pieces of at most 64 KiB, so large data
  // never lies in memory whole.
  std::int64_t fields = std::min<std::int64_t>(length, static_cast<std::int64_t>(kLongestFields));
  chunk.resize(static_cast<std::size_t>(fields));
  file.read(at + 4, chunk);
  std::size_t used = 0;
  std::optional<Entry> entry = decodeFields(chunk, used, version);
  if (!entry || entry->dataLength != length - static_cast<std::int64_t>(used)) return std::nullopt;
  std::uint32_t check = crc32(std::span(chunk).first(used));
  entry->dataAt = at + 4 + static_cast<std::int64_t>(used);
  for (std::int64_t done = 0; done < entry->dataLength;) {
    std::int64_t piece = std::min<std::int64_t>(entry->dataLength - done, std::int64_t{1} << 16);
    chunk.resize(static_cast<std::size_t>(piece));
    file.read(entry->dataAt + done, chunk);
    check = crc32(chunk, check);
    done += piece;
  }
  std::array<std::uint8_t, 4> checkBytes{};
  file.read(at + 4 + length, checkBytes);
  if (numberAt(checkBytes, 4) != check) return std::nullopt;
  // Set only on success. An entry at 64 with a payload of 100 bytes has its checksum at 168 and
  // the next entry at 172.
  next = at + 8 + length;
  return entry;
}

}  // namespace

JournalContents readJournal(File& file) {
  JournalContents contents;
  std::int64_t fileSize = file.size();
  std::array<std::uint8_t, kHeaderSize> head{};
  std::size_t got = file.read(0, head);
  if (hasFirstFormatMagic(head)) {
    contents.problem = "it was written by an older version of zorvik, in a format this one does not undo";
    return contents;
  }
  if (got < kHeaderSlotSize || !hasMagic(head)) {
    contents.problem = fileSize == 0 ? "it is empty" : "it is not a journal of zorvik";
    return contents;
  }
  // A slot torn while it was rewritten leaves the other one, which counts
  // fewer entries: those after it still count as whole entries past it.
  std::optional<Header> best;
  // In a file of 32 to 63 bytes the rest of head stays zero, so the second slot has no magic and
  // leaves version at 0.
  for (std::size_t slot = 0; slot < 2; ++slot) {
    std::uint16_t version = 0;
    std::optional<Header> header = decodeHeaderSlot(std::span(head).subspan(slot * kHeaderSlotSize, kHeaderSlotSize), version);
    if (version != 0) contents.version = version;
    bool readable = version >= kOldestReadFormat && version <= kFormatVersion;
    if (header && readable && (!best || header->batch > best->batch)) best = header;
  }
  if (contents.version != 0 && (contents.version < kOldestReadFormat || contents.version > kFormatVersion)) {
    contents.problem = "it is in format " + std::to_string(contents.version) + " of another version of zorvik";
    return contents;
  }
  if (!best) {
    contents.problem = "its header is damaged";
    return contents;
  }
  // Must come before the entries are read, since best->end is the bound for reading them.
  if (best->end > fileSize) {
    contents.problem = "it is shorter than its header says (" + std::to_string(fileSize) + " of " +
                       std::to_string(best->end) + " bytes): it was cut off after it was written";
    return contents;
  }

  EntrySequence rule;
  std::vector<std::uint8_t> chunk;
  std::int64_t at = static_cast<std::int64_t>(kHeaderSize);
  for (std::uint32_t n = 0; n < best->entries; ++n) {
    std::int64_t next = at;
    std::optional<Entry> entry = readEntry(file, at, best->end, next, chunk, contents.version);
    std::string why = entry ? rule.accept(*entry) : std::string("it is damaged");
    if (!why.empty()) {
      contents.problem = "entry " + std::to_string(n + 1) + " of the " + std::to_string(best->entries) +
                         " that its header counts: " + why;
      return contents;
    }
    contents.entries.push_back(std::move(*entry));
    at = next;
  }
  // With no entries counted, this demands an end of exactly 64, the size of the header.
  if (at != best->end) {
    contents.problem = "its entries do not end where its header says";
    return contents;
  }
  contents.counted = contents.entries.size();
  // Past the count: whole entries up to the first one that is not.
  for (;;) {
    std::int64_t next = at;
    std::optional<Entry> entry = readEntry(file, at, fileSize, next, chunk, contents.version);
    // Unlike a counted entry, one that is not whole here is no problem, only the end of the
    // reading; a whole one that breaks the rule still is.
    if (!entry) break;
    std::string why = rule.accept(*entry);
    if (!why.empty()) {
      contents.problem = "an entry past the " + std::to_string(best->entries) + " that its header counts: " + why;
      return contents;
    }
    contents.entries.push_back(std::move(*entry));
    at = next;
  }
  contents.tornTail = at < fileSize;
  contents.wholeEnd = at;
  return contents;
}

}  // namespace zorvik::journal
