/*
 * Turns journal headers and entries into bytes and back, and holds the rules an entry must meet.
 * An entry is stored as a 4-byte payload length, the payload (fields, then data) and a CRC-32 of
 * the payload; numbers are stored low byte first. Decoding checks shape and ranges only.
 * entryProblem then judges an entry by itself, and EntrySequence::accept judges it against those
 * accepted before it.
 */
#include "journal/journal_entry.h"

#include <algorithm>
#include <cstring>

#include "journal/checksum.h"
#include "platform/byte_text.h"

namespace zorvik::journal {

namespace {

constexpr std::array<std::uint8_t, 8> kMagic{'Z', 'R', 'V', 'J', 'R', 'N', 'L', 26};
// Stands in the last byte of the magic where kMagic has 26; the seven bytes before it are the
// same.
constexpr std::uint8_t kFirstFormatMark = 1;
// Offsets within a header slot. The version takes 2 bytes with 2 zero bytes after it, batch and
// entries take 4 each, end takes 8, and the checksum at 28 covers everything before it.
// encodeHeaderSlot appends its fields in this order without using these offsets, so both must
// change together.
constexpr std::size_t kVersionAt = 8;
constexpr std::size_t kBatchAt = 12;
constexpr std::size_t kEntriesAt = 16;
constexpr std::size_t kEndAt = 20;
constexpr std::size_t kSlotCheckAt = 28;

// Low byte first: 0x0102 in a width of 2 becomes 02 01. Bits that do not fit the width are
// dropped.
void putNumber(std::vector<std::uint8_t>& bytes, std::uint64_t value, std::size_t width) {
  for (std::size_t k = 0; k < width; ++k) bytes.push_back(static_cast<std::uint8_t>((value >> (8 * k)) & 0xffu));
}

// Does not check bounds: the caller must know that at + width lies within bytes.
std::uint64_t numberAt(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t width) {
  std::uint64_t value = 0;
  for (std::size_t k = width; k-- > 0;) value = (value << 8) | bytes[at + k];
  return value;
}

// The length has 2 bytes, so a name may have at most 65535.
void putName(std::vector<std::uint8_t>& bytes, const std::string& name) {
  putNumber(bytes, name.size(), 2);
  bytes.insert(bytes.end(), name.begin(), name.end());
}

bool isAbsolutePath(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  bool posix = path.front() == '/';
  // "C:\GAME\" passes but "C:GAME\" does not, because the latter depends on the current directory
  // of the drive.
  bool drive = path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
  if (!posix && !drive) return false;
  // The path a run records ends in its separator and never steps up.
  char last = path.back();
  if (last != '/' && last != '\\') return false;
  // Only a whole part equal to ".." is refused, so "/a/../b/" fails while "/a..b/" passes. Both
  // kinds of slash end a part on every platform.
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string::npos) end = path.size();
    std::string_view part(path.data() + start, end - start);
    if (part == "..") return false;
    start = end + 1;
  }
  return true;
}

// A name from the disk as words can show it: quoted, anything but printable
// ASCII as "?".
std::string printableText(std::string_view name) {
  std::string shown = "\"";
  // Goes byte by byte, so a letter of two UTF-8 bytes shows as two question marks.
  for (char c : name.substr(0, 64)) shown += (c >= 32 && c < 127) ? c : '?';
  if (name.size() > 64) shown += "...";
  return shown + "\"";
}

bool inRange(std::int64_t value) { return value >= 0 && value <= kLargestSize; }

// The numbers of a payload after existed: size, offset, modified, accessed
// (not in format 2) and the length of the data.
std::size_t numbersIn(std::uint16_t version) { return version <= 2 ? 4 : 5; }

}  // namespace

bool isPlainName(std::string_view name) {
  if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
  // The explicit length keeps the NUL in the set of refused characters; built from the literal
  // alone, the view would end before it.
  return name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

std::int64_t piecesOf(std::int64_t offset, std::int64_t length) {
  if (length <= 0) return 0;
  // Counts the blocks touched, not the length in blocks: two bytes at offset kBlockSize - 1 give 1
  // - 0 + 1 = 2 pieces.
  return (offset + length - 1) / kBlockSize - offset / kBlockSize + 1;
}

std::vector<std::uint8_t> pieceChecksums(std::int64_t offset, std::span<const std::uint8_t> bytes) {
  std::vector<std::uint8_t> sums;
  std::size_t done = 0;
  while (done < bytes.size()) {
    std::int64_t at = offset + static_cast<std::int64_t>(done);
    // The first piece runs only to the next multiple of kBlockSize in the file. This gives as many
    // checksums as piecesOf counts, which entryProblem insists on.
    auto length = static_cast<std::size_t>(
        std::min<std::int64_t>(kBlockSize - at % kBlockSize, static_cast<std::int64_t>(bytes.size() - done)));
    putNumber(sums, crc32(bytes.subspan(done, length)), 4);
    done += length;
  }
  return sums;
}

std::string entryProblem(const Entry& entry) {
  // Relies on currentDirectory being the first kind and written the last; a kind added outside
  // these bounds is refused here and in decodeFields.
  if (entry.kind < Kind::currentDirectory || entry.kind > Kind::written) return "an entry of an unknown kind";
  if (entry.place != Place::game && entry.place != Place::current) return "an entry for an unknown directory";
  // The sum is reached only when each number is in range by itself, so it is never formed from
  // wild values.
  if (!inRange(entry.size) || !inRange(entry.offset) || !inRange(entry.dataLength) ||
      entry.offset + entry.dataLength > kLargestSize) {
    return "a size or offset larger than any file of a game";
  }
  if (entry.dataLength > kLongestData) return "more data in one entry than a turn keeps";
  if (entry.kind == Kind::written) {
    // Here size is the count of bytes written to the file and the data is 4 bytes for each piece:
    // a range that touches three blocks must bring 12 bytes of checksums.
    if (entry.size == 0 || entry.offset + entry.size > kLargestSize ||
        entry.dataLength != 4 * piecesOf(entry.offset, entry.size)) {
      return "checksums that do not fit the bytes they are for";
    }
  } else if (entry.kind != Kind::originalBytes && entry.dataLength != 0) {
    return "data in an entry that keeps none";
  }
  // The name is a whole path here, so it has to be dealt with before the check for plain names,
  // which refuses separators.
  if (entry.kind == Kind::currentDirectory) {
    if (entry.place != Place::game || !isAbsolutePath(entry.name)) return "a current directory that is no absolute path";
    return {};
  }
  // This mark belongs to no file; its empty name would fail the checks below.
  if (entry.kind == Kind::undoing) {
    if (entry.place != Place::game || !entry.name.empty() || !entry.newName.empty()) return "a name in a mark of an undo";
    return {};
  }
  if (!isPlainName(entry.name) || !isTurnFile(entry.place, entry.name)) {
    return "the name " + printableText(entry.name) + ", which is no file a turn changes";
  }
  // In the current directory a turn only ever makes an empty HULLSPEC.DAT.
  if (entry.place == Place::current &&
      !(entry.kind == Kind::writing || entry.kind == Kind::settled || (entry.kind == Kind::touched && !entry.existed))) {
    return "a change in the current directory other than making HULLSPEC.DAT";
  }
  if (entry.kind == Kind::renamed) {
    if (!isPlainName(entry.newName) || !isTurnFile(entry.place, entry.newName)) {
      return "the name " + printableText(entry.newName) + ", which is no file a turn changes";
    }
  } else if (!entry.newName.empty()) {
    return "a second name in an entry that takes one";
  }
  return {};
}

// accept has no more use for the pointer once it adds to touched_.
const EntrySequence::Known* EntrySequence::find(Place place, const std::string& name) const {
  for (const auto& [key, known] : touched_) {
    if (key.first == place && key.second == name) return &known;
  }
  return nullptr;
}

// Entries must be offered in journal order. A refused entry changes nothing in the sequence, as
// the state is set only once every check for its kind has passed.
std::string EntrySequence::accept(const Entry& entry) {
  std::string problem = entryProblem(entry);
  if (!problem.empty()) return problem;
  if (entry.kind == Kind::currentDirectory) {
    if (currentDirectory_) return "a second current directory";
    currentDirectory_ = true;
    return {};
  }
  // Allowed at any point and more than once, since it depends on no earlier entry.
  if (entry.kind == Kind::undoing) return {};
  if (entry.place == Place::current && !currentDirectory_) return "a file of the current directory before its path";
  const Known* known = find(entry.place, entry.name);
  if (entry.kind == Kind::touched) {
    if (known != nullptr) return "a second first state of " + entry.name;
    if (!entry.existed && entry.size != 0) return "a size for a file that was not there";
    // The size is remembered because it bounds the original bytes that may follow.
    touched_.push_back({{entry.place, entry.name}, Known{entry.existed, entry.size}});
    return {};
  }
  // An undo can only put back a file whose first state it knows, so that state has to come first.
  if (known == nullptr) return "a change to " + entry.name + " before its first state";
  // For a file that had 100 bytes, 20 bytes at offset 80 are accepted and 21 are not. A file that
  // was not there has no original bytes at all.
  if (entry.kind == Kind::originalBytes &&
      (!known->existed || entry.dataLength == 0 || entry.offset + entry.dataLength > known->size)) {
    return "original bytes of " + entry.name + " outside the file as it was";
  }
  return {};
}

std::array<std::uint8_t, kHeaderSlotSize> encodeHeaderSlot(const Header& header) {
  std::vector<std::uint8_t> bytes(kMagic.begin(), kMagic.end());
  putNumber(bytes, kFormatVersion, 2);
  putNumber(bytes, 0, 2);
  putNumber(bytes, header.batch, 4);
  putNumber(bytes, header.entries, 4);
  putNumber(bytes, static_cast<std::uint64_t>(header.end), 8);
  // The checksum is worked out over the 28 bytes present before its own are appended. The rest of
  // the slot stays zero and is not covered by it.
  putNumber(bytes, crc32(bytes), 4);
  std::array<std::uint8_t, kHeaderSlotSize> slot{};
  std::copy(bytes.begin(), bytes.end(), slot.begin());
  return slot;
}

std::int64_t headerSlotAt(std::uint32_t batch) {
  // Batch 4 goes to the first slot and batch 5 to the second, so a torn write of header 5 leaves
  // header 4 readable.
  return static_cast<std::int64_t>((batch % 2) * kHeaderSlotSize);
}

bool hasMagic(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= kMagic.size() && std::equal(kMagic.begin(), kMagic.end(), bytes.begin());
}

bool hasFirstFormatMagic(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= kMagic.size() && std::equal(kMagic.begin(), kMagic.end() - 1, bytes.begin()) &&
         bytes[kMagic.size() - 1] == kFirstFormatMark;
}

// Gives a header only when magic, checksum and end all hold. The version is handed to the caller
// unjudged, and stays untouched when the magic or checksum is wrong.
std::optional<Header> decodeHeaderSlot(std::span<const std::uint8_t> slot, std::uint16_t& version) {
  if (slot.size() < kHeaderSlotSize || !hasMagic(slot)) return std::nullopt;
  if (numberAt(slot, kSlotCheckAt, 4) != crc32(slot.first(kSlotCheckAt))) return std::nullopt;
  version = static_cast<std::uint16_t>(numberAt(slot, kVersionAt, 2));
  Header header;
  header.batch = static_cast<std::uint32_t>(numberAt(slot, kBatchAt, 4));
  header.entries = static_cast<std::uint32_t>(numberAt(slot, kEntriesAt, 4));
  std::uint64_t end = numberAt(slot, kEndAt, 8);
  // Compared while still unsigned: after the cast a huge value could be negative and slip under
  // the limit.
  if (end > static_cast<std::uint64_t>(kLargestSize)) return std::nullopt;
  header.end = static_cast<std::int64_t>(end);
  return header;
}

std::size_t fieldsLength(const Entry& entry) {
  // Swaps the four 8-byte numbers within kShortestFields for as many as the current format has, so
  // five numbers add 8 bytes. The result holds only for entries written in kFormatVersion.
  return kShortestFields - 4 * 8 + numbersIn(kFormatVersion) * 8 + entry.name.size() + entry.newName.size();
}


// Counted from the start of the entry; the 4 is the payload length that stands before the fields.
std::int64_t dataOffsetInEntry(const Entry& entry) { return static_cast<std::int64_t>(4 + fieldsLength(entry)); }

// Builds the entry at the end of out, so that large data is written straight into place by fill.
// The data's length comes from dataLength, not from entry.dataLength. fill must not change the
// size of out, since its room lies inside it.
void appendEntry(std::vector<std::uint8_t>& out, const Entry& entry, std::size_t dataLength,
                 const std::function<void(std::span<std::uint8_t>)>& fill, std::uint16_t version) {
  // Kept as an index, not a pointer, because out may move as it grows. The zero put here is
  // replaced once the payload is complete.
  std::size_t lengthAt = out.size();
  putNumber(out, 0, 4);
  std::size_t payloadAt = out.size();
  out.push_back(static_cast<std::uint8_t>(entry.kind));
  out.push_back(static_cast<std::uint8_t>(entry.place));
  putName(out, entry.name);
  putName(out, entry.newName);
  out.push_back(entry.existed ? 1 : 0);
  putNumber(out, static_cast<std::uint64_t>(entry.size), 8);
  putNumber(out, static_cast<std::uint64_t>(entry.offset), 8);
  putNumber(out, static_cast<std::uint64_t>(entry.modified), 8);
  // An entry without an accessed time stores 0, which reads back as a time of 0 and not as a
  // missing one.
  if (numbersIn(version) == 5) putNumber(out, static_cast<std::uint64_t>(entry.accessed.value_or(0)), 8);
  putNumber(out, dataLength, 8);
  std::size_t dataAt = out.size();
  out.resize(dataAt + dataLength);
  // Not called for an entry without data, so fill may then be empty.
  if (dataLength > 0) fill(std::span(out).subspan(dataAt, dataLength));
  std::size_t payloadLength = out.size() - payloadAt;
  // The length counts the payload alone, without these 4 bytes or the checksum after it.
  for (std::size_t k = 0; k < 4; ++k) out[lengthAt + k] = static_cast<std::uint8_t>((payloadLength >> (8 * k)) & 0xffu);
  std::uint32_t check = crc32(std::span(out).subspan(payloadAt, payloadLength));
  putNumber(out, check, 4);
}

std::vector<std::uint8_t> encodeEntry(const Entry& entry, std::span<const std::uint8_t> data, std::uint16_t version) {
  std::vector<std::uint8_t> bytes;
  appendEntry(
      bytes, entry, data.size(), [&](std::span<std::uint8_t> room) { std::copy(data.begin(), data.end(), room.begin()); },
      version);
  return bytes;
}

std::vector<std::uint8_t> emptyJournal() {
  std::array<std::uint8_t, kHeaderSlotSize> none = encodeHeaderSlot(Header{});
  std::vector<std::uint8_t> bytes(none.begin(), none.end());
  // The second slot is left zero; without the magic it does not decode as a header.
  bytes.resize(kHeaderSize, 0);
  return bytes;
}

std::vector<std::uint8_t> encodeJournal(const std::vector<std::vector<std::uint8_t>>& encodedEntries,
                                        std::size_t counted) {
  std::vector<std::uint8_t> bytes = emptyJournal();
  // Batch 1 belongs in the second slot, so the empty header in the first one stays as it is.
  Header header{1, 0, static_cast<std::int64_t>(kHeaderSize)};
  for (const std::vector<std::uint8_t>& entry : encodedEntries) {
    bytes.insert(bytes.end(), entry.begin(), entry.end());
    // Entries past counted are still written, but the header leaves them out: with three entries
    // of 50 bytes and counted 2, it says 2 entries and an end of kHeaderSize + 100.
    if (header.entries < counted) {
      ++header.entries;
      header.end = static_cast<std::int64_t>(bytes.size());
    }
  }
  std::array<std::uint8_t, kHeaderSlotSize> slot = encodeHeaderSlot(header);
  std::copy(slot.begin(), slot.end(), bytes.begin() + headerSlotAt(header.batch));
  return bytes;
}

// Reads the fields at the start of a payload; on success used is their length, which is where the
// data begins. Whether dataLength fits what is left of the part is for the caller to check.
std::optional<Entry> decodeFields(std::span<const std::uint8_t> part, std::size_t& used, std::uint16_t version) {
  if (part.size() < kShortestFields) return std::nullopt;
  Entry entry;
  std::uint8_t kind = part[0];
  std::uint8_t place = part[1];
  // Checked as raw bytes, before the casts, so that an Entry never carries a kind or place outside
  // its enum.
  if (kind < static_cast<std::uint8_t>(Kind::currentDirectory) || kind > static_cast<std::uint8_t>(Kind::written) ||
      place > 1) {
    return std::nullopt;
  }
  entry.kind = static_cast<Kind>(kind);
  entry.place = static_cast<Place>(place);
  std::size_t at = 2;
  for (std::string* name : {&entry.name, &entry.newName}) {
    // A first name that fills the payload leaves no room for the second's length.
    if (at + 2 > part.size()) return std::nullopt;
    std::size_t length = numberAt(part, at, 2);
    at += 2;
    if (length > kLongestName || at + length > part.size()) return std::nullopt;
    name->assign(reinterpret_cast<const char*>(part.data() + at), length);
    at += length;
  }
  const std::size_t count = numbersIn(version);
  const std::size_t numbersLength = 1 + count * 8;
  // The flag must be exactly 0 or 1; any other byte makes the entry unreadable.
  if (at + numbersLength > part.size() || part[at] > 1) return std::nullopt;
  entry.existed = part[at] == 1;
  // Read as unsigned and kept only when in range: nothing here can overflow.
  std::uint64_t numbers[5]{};
  for (std::size_t k = 0; k < count; ++k) numbers[k] = numberAt(part, at + 1 + 8 * k, 8);
  // The data length is the last number, index 4 of five or 3 of four. Size, offset and this one
  // are held to the limit; the times between them are not.
  const std::size_t lengthAt = count - 1;
  for (std::size_t k : {std::size_t{0}, std::size_t{1}, lengthAt}) {
    if (numbers[k] > static_cast<std::uint64_t>(kLargestSize)) return std::nullopt;
  }
  entry.size = static_cast<std::int64_t>(numbers[0]);
  entry.offset = static_cast<std::int64_t>(numbers[1]);
  // Any 64-bit pattern: a time before the epoch is negative.
  entry.modified = static_cast<std::int64_t>(numbers[2]);
  // In the older format accessed stays unset, so a reader can tell that no such time was recorded.
  if (count == 5) entry.accessed = static_cast<std::int64_t>(numbers[3]);
  entry.dataLength = static_cast<std::int64_t>(numbers[lengthAt]);
  used = at + numbersLength;
  return entry;
}

}  // namespace zorvik::journal
