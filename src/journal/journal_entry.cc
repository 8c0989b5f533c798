#include "journal/journal_entry.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/failure_numbers.h"
#include "platform/run_failure.h"
#include "journal/checksum.h"

namespace zorvik::journal {

namespace {

constexpr std::array<std::uint8_t, 8> kMagic{'Z', 'R', 'V', 'J', 'R', 'N', 'L', 1};
constexpr std::size_t kSizeAt = 8;
constexpr std::size_t kHeaderCheckAt = 28;
// kind, place, two name lengths, existed, size, offset, data length
constexpr std::size_t kFixedPayload = 1 + 1 + 2 + 2 + 1 + 8 + 8 + 8;

void putNumber(std::vector<std::uint8_t>& bytes, std::uint64_t value, std::size_t width) {
  for (std::size_t k = 0; k < width; ++k) bytes.push_back(static_cast<std::uint8_t>((value >> (8 * k)) & 0xffu));
}

std::uint64_t numberAt(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t width) {
  std::uint64_t value = 0;
  for (std::size_t k = width; k-- > 0;) value = (value << 8) | bytes[at + k];
  return value;
}

void putName(std::vector<std::uint8_t>& bytes, const std::string& name) {
  putNumber(bytes, name.size(), 2);
  bytes.insert(bytes.end(), name.begin(), name.end());
}

bool equalIgnoringAsciiCase(const std::string& a, std::string_view b) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
           return lower(x) == lower(y);
         });
}

bool isAbsolutePath(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  bool posix = path.front() == '/';
  bool drive = path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
  return posix || drive;
}

// An entry that this program could have written. Anything else ends the
// journal: nothing is ever done on the word of an entry that fails here.
bool makesSense(const Entry& entry) {
  if (entry.size < 0 || entry.offset < 0 || entry.dataLength < 0) return false;
  if (entry.offset > INT64_MAX - entry.dataLength) return false;
  if (entry.kind == Kind::currentDirectory) return entry.place == Place::game && isAbsolutePath(entry.name);
  if (!isPlainName(entry.name)) return false;
  if (entry.kind == Kind::renamed && !isPlainName(entry.newName)) return false;
  if (entry.kind != Kind::originalBytes && entry.dataLength != 0) return false;
  // The journal itself: undoing an entry about it would cut or remove the
  // journal in the middle of its own undo.
  if (equalIgnoringAsciiCase(entry.name, "ZORVIK.JNL") ||
      (entry.kind == Kind::renamed && equalIgnoringAsciiCase(entry.newName, "ZORVIK.JNL"))) {
    return false;
  }
  // The only file a run touches outside the game directory.
  if (entry.place == Place::current && !equalIgnoringAsciiCase(entry.name, "HULLSPEC.DAT")) return false;
  return true;
}

// Reads the payload's fixed part and names; returns nothing when they do not
// hang together.
std::optional<Entry> decodeFields(std::span<const std::uint8_t> part, std::size_t& used) {
  if (part.size() < kFixedPayload) return std::nullopt;
  Entry entry;
  std::uint8_t kind = part[0];
  std::uint8_t place = part[1];
  if (kind < 1 || kind > 5 || place > 1) return std::nullopt;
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
  if (at + 25 > part.size()) return std::nullopt;
  if (part[at] > 1) return std::nullopt;
  entry.existed = part[at] == 1;
  entry.size = static_cast<std::int64_t>(numberAt(part, at + 1, 8));
  entry.offset = static_cast<std::int64_t>(numberAt(part, at + 9, 8));
  entry.dataLength = static_cast<std::int64_t>(numberAt(part, at + 17, 8));
  used = at + 25;
  return entry;
}

}  // namespace

bool isPlainName(const std::string& name) {
  if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
  return name.find_first_of(std::string("/\\:\0", 4)) == std::string::npos;
}

std::vector<std::uint8_t> encodeHeader(std::int64_t journalSize) {
  std::vector<std::uint8_t> bytes(kMagic.begin(), kMagic.end());
  putNumber(bytes, static_cast<std::uint64_t>(journalSize), 8);
  bytes.resize(kHeaderCheckAt, 0);
  putNumber(bytes, crc32(bytes), 4);
  bytes.resize(kHeaderSize, 0);
  return bytes;
}

std::int64_t dataOffsetInEntry(const Entry& entry) {
  return static_cast<std::int64_t>(4 + kFixedPayload + entry.name.size() + entry.newName.size());
}

void appendEntry(std::vector<std::uint8_t>& out, const Entry& entry, std::size_t dataLength,
                 const std::function<void(std::span<std::uint8_t>)>& fill) {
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
  putNumber(out, dataLength, 8);
  std::size_t dataAt = out.size();
  out.resize(dataAt + dataLength);
  if (dataLength > 0) fill(std::span(out).subspan(dataAt, dataLength));
  std::size_t payloadLength = out.size() - payloadAt;
  for (std::size_t k = 0; k < 4; ++k) out[lengthAt + k] = static_cast<std::uint8_t>((payloadLength >> (8 * k)) & 0xffu);
  std::uint32_t check = crc32(std::span(out).subspan(payloadAt, payloadLength));
  putNumber(out, check, 4);
}

std::vector<std::uint8_t> encodeEntry(const Entry& entry, std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> bytes;
  appendEntry(bytes, entry, data.size(), [&](std::span<std::uint8_t> room) {
    std::copy(data.begin(), data.end(), room.begin());
  });
  return bytes;
}

Contents readJournal(File& file) {
  Contents contents;
  std::int64_t fileSize = file.size();
  std::array<std::uint8_t, kHeaderSize> header{};
  std::size_t got = file.read(0, header);
  if (got < kHeaderSize || !std::equal(kMagic.begin(), kMagic.end(), header.begin())) {
    throw RunFailure(failure::kAccessDenied, "cannot undo the turn in " + file.path() +
                                                 ": it is not a journal of this program; it is left as it is");
  }
  contents.headerIntact = numberAt(header, kHeaderCheckAt, 4) == crc32(std::span(header).first(kHeaderCheckAt));
  std::int64_t end = fileSize;
  if (contents.headerIntact) end = std::min(end, static_cast<std::int64_t>(numberAt(header, kSizeAt, 8)));

  std::int64_t at = static_cast<std::int64_t>(kHeaderSize);
  std::vector<std::uint8_t> chunk;
  while (at + 8 <= end) {
    std::array<std::uint8_t, 4> lengthBytes{};
    file.read(at, lengthBytes);
    auto length = static_cast<std::int64_t>(numberAt(lengthBytes, 0, 4));
    if (length < static_cast<std::int64_t>(kFixedPayload) || at + 8 + length > end) break;

    // The fields first, then the data streamed through the check.
    std::int64_t fieldsLength = std::min<std::int64_t>(length, kFixedPayload + 2 * kLongestName);
    chunk.resize(static_cast<std::size_t>(fieldsLength));
    file.read(at + 4, chunk);
    std::size_t used = 0;
    std::optional<Entry> entry = decodeFields(chunk, used);
    if (!entry || static_cast<std::int64_t>(used) + entry->dataLength != length) break;
    std::uint32_t check = crc32(std::span(chunk).first(used));
    entry->dataAt = at + 4 + static_cast<std::int64_t>(used);
    for (std::int64_t done = 0; done < entry->dataLength;) {
      std::int64_t piece = std::min<std::int64_t>(entry->dataLength - done, 1 << 16);
      chunk.resize(static_cast<std::size_t>(piece));
      file.read(entry->dataAt + done, chunk);
      check = crc32(chunk, check);
      done += piece;
    }
    std::array<std::uint8_t, 4> checkBytes{};
    file.read(at + 4 + length, checkBytes);
    if (numberAt(checkBytes, 0, 4) != check || !makesSense(*entry)) break;
    contents.entries.push_back(std::move(*entry));
    at += 8 + length;
  }
  return contents;
}

}  // namespace zorvik::journal
