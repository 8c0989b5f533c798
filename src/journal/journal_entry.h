#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/file.h"

namespace zorvik {

// The layout of ZORVIK.JNL, the rollback journal of a turn.
//
// A 32-byte header: the magic "ZRVJRNL" and the format byte 1, the size of the
// journal up to the end of its last complete entry (8 bytes), 12 bytes of
// zeros, and the CRC-32 of the 28 bytes before it. Then the entries, one after
// the other: the length of the payload (4 bytes), the payload, and the CRC-32
// of the payload (4 bytes). All numbers little-endian.
//
// A payload: kind, place, the name (2-byte length, bytes), the second name of
// a rename (the same way), existed (1 byte), size, offset and the length of
// the data (8 bytes each), then the data.
namespace journal {

inline constexpr std::size_t kHeaderSize = 32;
// The longest name or path an entry holds.
inline constexpr std::size_t kLongestName = 4096;

enum class Kind : std::uint8_t {
  currentDirectory = 1,  // name: the absolute path of the run's current directory
  touched = 2,           // the file as the run first found it: whether it existed, its size
  originalBytes = 3,     // bytes of the file from offset, as they were before the run
  removed = 4,           // the file is about to be deleted
  renamed = 5,           // the file is about to be renamed to newName
};

// The directory that a name lies in.
enum class Place : std::uint8_t { game = 0, current = 1 };

struct Entry {
  Kind kind = Kind::touched;
  Place place = Place::game;
  std::string name;
  std::string newName;
  bool existed = false;
  std::int64_t size = 0;
  std::int64_t offset = 0;
  std::int64_t dataLength = 0;
  // Where the data lies in the journal file; set when the entry is read or
  // written.
  std::int64_t dataAt = 0;
};

std::vector<std::uint8_t> encodeHeader(std::int64_t journalSize);
// The whole entry, data included.
std::vector<std::uint8_t> encodeEntry(const Entry& entry, std::span<const std::uint8_t> data);
// Appends the entry to out with dataLength bytes of data that fill writes in
// place, so that large data is not copied twice.
void appendEntry(std::vector<std::uint8_t>& out, const Entry& entry, std::size_t dataLength,
                 const std::function<void(std::span<std::uint8_t>)>& fill);
// Where the data lies within an encoded entry.
std::int64_t dataOffsetInEntry(const Entry& entry);

// What a journal file holds: its complete, well-formed entries in order. A
// header that fails its check (torn while its size was rewritten) leaves the
// entries to their own checks; reading stops at the first entry that is torn,
// fails its check, or does not make sense.
struct Contents {
  std::vector<Entry> entries;
  bool headerIntact = false;
};

// Raises a RunFailure when the file cannot be read, or holds no header of
// this program's journals.
Contents readJournal(File& file);

// A plain name of a directory entry: no separator, not "." or "..".
bool isPlainName(const std::string& name);

}  // namespace journal

}  // namespace zorvik
