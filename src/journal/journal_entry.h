#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "journal/turn_files.h"
#include "platform/file_image.h"

namespace zorvik {

// The layout of ZORVIK.JNL, the rollback journal of a turn.
//
// Two header slots of 32 bytes: the magic "ZRVJRNL" and byte 26, the format
// version (2 bytes), 2 bytes of zeros, the batch number (4 bytes), the number
// of whole entries (4 bytes), the size of the journal up to the end of the
// last of them (8 bytes), and the CRC-32 of the 28 bytes before it. Batch n
// goes to slot n % 2, so that a torn rewrite leaves the other one; the valid
// slot with the higher batch counts. Then the entries, one after the other:
// the length of the payload (4 bytes), the payload, and the CRC-32 of the
// payload (4 bytes). All numbers little-endian.
//
// A payload: kind, place, the name (2-byte length, bytes), the second name of
// a rename (the same way), existed (1 byte), size, offset, modification time,
// access time and the length of the data (8 bytes each), then the data. The
// times are the file's at the run's first use of it, in nanoseconds since
// 1970 (two's complement: earlier times are negative); format 2 has no
// access time.
//
// A turn writes its journal once, before the first byte of its commit: for
// every file the commit writes, its first state, the original bytes of every
// range it overwrites or cuts away, the checksums of its new bytes (written)
// and the size it leaves (settled). Format 2, which announced each write as
// it came (writing), is still read.
namespace journal {

inline constexpr std::size_t kHeaderSlotSize = 32;
inline constexpr std::size_t kHeaderSize = 2 * kHeaderSlotSize;
inline constexpr std::uint16_t kFormatVersion = 3;
inline constexpr std::uint16_t kOldestReadFormat = 2;
// The unit of a whole write on a disk: the commit's new bytes are checked
// in pieces that never cross a multiple of it, so that a write torn by a
// power cut leaves each piece old or new.
inline constexpr std::int64_t kBlockSize = FileImage::kWholeWrite;
// The longest name or path an entry holds.
inline constexpr std::size_t kLongestName = 4096;
// Larger than any file of a game, and far from overflowing when added up.
inline constexpr std::int64_t kLargestSize = std::int64_t{1} << 40;
// The longest payload: the names and the largest data piece.
inline constexpr std::int64_t kLongestData = std::int64_t{1} << 30;

enum class Kind : std::uint8_t {
  currentDirectory = 1,  // name: the absolute path of the run's current directory
  touched = 2,           // the file as the run first found it: existed, size, modified
  originalBytes = 3,     // bytes of the file from offset, as they were before the run
  removed = 4,           // the file is about to be deleted
  renamed = 5,           // the file is about to be renamed to newName
  // Not undone, only compared: what the run has left of the file.
  writing = 6,           // the run writes it from here on (modified: the time before)
  settled = 7,           // the run has finished with it for now: size, modified
  // An undo of the entries before it has begun: the files may lie anywhere
  // between the run's changes and their originals.
  undoing = 8,
  // The commit writes new bytes over [offset, offset + size): data is the
  // CRC-32 (4 bytes) of each piece of them, cut at multiples of kBlockSize.
  written = 9,
};

// How many pieces the new bytes of [offset, offset + length) are checked in.
std::int64_t piecesOf(std::int64_t offset, std::int64_t length);
// The checksums of a written entry for bytes placed at offset.
std::vector<std::uint8_t> pieceChecksums(std::int64_t offset, std::span<const std::uint8_t> bytes);

struct Entry {
  Kind kind = Kind::touched;
  Place place = Place::game;
  std::string name;
  std::string newName;
  bool existed = false;
  std::int64_t size = 0;
  std::int64_t offset = 0;
  std::int64_t modified = 0;  // nanoseconds of the system's clock
  // The same; nothing in a journal of format 2, which did not keep it.
  std::optional<std::int64_t> accessed;
  std::int64_t dataLength = 0;
  // Where the data lies in the journal file; set when the entry is read or
  // written.
  std::int64_t dataAt = 0;
};

struct Header {
  std::uint32_t batch = 0;
  std::uint32_t entries = 0;
  std::int64_t end = static_cast<std::int64_t>(kHeaderSize);
};

std::array<std::uint8_t, kHeaderSlotSize> encodeHeaderSlot(const Header& header);
// Where the slot of a batch lies in the file.
std::int64_t headerSlotAt(std::uint32_t batch);

// What a slot says; nothing when it fails its check. version is set from
// any slot with the magic.
std::optional<Header> decodeHeaderSlot(std::span<const std::uint8_t> slot, std::uint16_t& version);
// Whether bytes begin as a journal of this program, of any version.
bool hasMagic(std::span<const std::uint8_t> bytes);
// The magic of the first format, without a version of its own.
bool hasFirstFormatMagic(std::span<const std::uint8_t> bytes);

// The whole entry, data included, in the layout of the given format: a mark
// appended to a journal of an older format takes its layout.
std::vector<std::uint8_t> encodeEntry(const Entry& entry, std::span<const std::uint8_t> data,
                                      std::uint16_t version = kFormatVersion);
// Appends the entry to out with dataLength bytes of data that fill writes in
// place, so that large data is not copied twice.
void appendEntry(std::vector<std::uint8_t>& out, const Entry& entry, std::size_t dataLength,
                 const std::function<void(std::span<std::uint8_t>)>& fill, std::uint16_t version = kFormatVersion);
// The header of a journal without entries (batch 0, in the first slot).
std::vector<std::uint8_t> emptyJournal();
// A journal as a run leaves it after its first batch: the header counting
// the first `counted` of the encoded entries, then all of them.
std::vector<std::uint8_t> encodeJournal(const std::vector<std::vector<std::uint8_t>>& encodedEntries,
                                        std::size_t counted = SIZE_MAX);
// Where the data lies within an encoded entry.
std::int64_t dataOffsetInEntry(const Entry& entry);
// The fixed part and the names of a payload, as decodeFields reads them.
std::size_t fieldsLength(const Entry& entry);

// Reads a payload's fields, as the given format lays them out; nothing when
// they do not hang together. used is where the data begins.
std::optional<Entry> decodeFields(std::span<const std::uint8_t> payload, std::size_t& used,
                                  std::uint16_t version = kFormatVersion);
// The longest fixed part and names a payload can have, and the shortest, in
// any format read.
inline constexpr std::size_t kLongestFields = 1 + 1 + 2 + 2 + 1 + 5 * 8 + 2 * kLongestName;
inline constexpr std::size_t kShortestFields = 1 + 1 + 2 + 2 + 1 + 4 * 8;

// The one rule for what an entry may say by itself, for the writer before it
// stages an entry and for the reader before it believes one: "" when the
// entry is one a turn writes, else what is wrong with it, in words.
std::string entryProblem(const Entry& entry);

// The same rule over a journal's entries in their order: what an entry may
// say given those before it. The writer runs its entries through one of
// these as it stages them, the reader as it reads them.
class EntrySequence {
 public:
  // "" when entry may follow the entries accepted so far (it is then
  // accepted), else what is wrong with it.
  std::string accept(const Entry& entry);

 private:
  struct Known {
    bool existed = false;
    std::int64_t size = 0;
  };
  std::vector<std::pair<std::pair<Place, std::string>, Known>> touched_;
  bool currentDirectory_ = false;

  const Known* find(Place place, const std::string& name) const;
};

// A plain name of a directory entry: no separator, not "." or "..".
bool isPlainName(std::string_view name);

}  // namespace journal

}  // namespace zorvik
