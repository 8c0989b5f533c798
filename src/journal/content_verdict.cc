/*
 * Decides from content alone whether a file that a cut-off commit was writing holds anything the
 * journal cannot account for. One pass over the file's entries gathers its first state, the kept
 * original ranges, the ranges written with their checksums, and the final size. The file is then
 * read range by range: a piece passes when its CRC-32 equals the stored one, or else when it
 * equals the original bytes rebuilt from the journal. What passes neither test is merged into
 * ranges and put into words together with a size out of bounds. Neither the file nor the journal
 * is written.
 */
#include "journal/content_verdict.h"

#include <algorithm>
#include <optional>

#include "journal/checksum.h"

namespace zorvik::journal {

namespace {

// Pieces of this many bytes past the first that hold something else are
// counted, not listed.
constexpr std::size_t kRangesNamed = 4;

// One entry of original bytes: length bytes that stood at offset in the file and now lie at dataAt
// in the journal.
struct Kept {
  std::int64_t offset;
  std::int64_t length;
  std::int64_t dataAt;
};

// What the file held at [from, from + room.size()) before the run, from the
// journal's originals (zeros past oldSize); false when they lack some of it.
bool oldBytes(const std::vector<Kept>& kept, std::int64_t oldSize, std::int64_t from, std::span<std::uint8_t> room,
              File& journal) {
  // The loop below fills only what lies before oldSize, so whatever is past the old end compares
  // as zeros.
  std::fill(room.begin(), room.end(), std::uint8_t{0});
  // With oldSize 100 and 50 bytes asked from 80, needed is 100: 20 bytes must come from the kept
  // pieces and 30 stay zero. From 100 on nothing is needed, and the answer is true at once.
  std::int64_t needed = std::min(from + static_cast<std::int64_t>(room.size()), oldSize);
  std::int64_t at = from;
  for (const Kept& piece : kept) {
    if (at >= needed) break;
    if (piece.offset + piece.length <= at) continue;
    // The pieces are sorted by offset, so when this one starts past at, no later one can fill the
    // gap.
    if (piece.offset > at) return false;
    std::int64_t end = std::min(needed, piece.offset + piece.length);
    journal.read(piece.dataAt + (at - piece.offset),
                 room.subspan(static_cast<std::size_t>(at - from), static_cast<std::size_t>(end - at)));
    at = end;
  }
  return at >= needed;
}

// The checksum of the piece with this index, low byte first, as pieceChecksums stores it.
std::uint32_t sumAt(const std::vector<std::uint8_t>& sums, std::size_t index) {
  std::uint32_t sum = 0;
  for (std::size_t k = 4; k-- > 0;) sum = (sum << 8) | sums[4 * index + k];
  return sum;
}

std::string describedRanges(const std::vector<std::pair<std::int64_t, std::int64_t>>& ranges) {
  std::string text;
  for (std::size_t k = 0; k < std::min(ranges.size(), kRangesNamed); ++k) {
    // The end of a range is exclusive, so 512 up to 1024 is shown as "bytes 512 to 1023".
    text += (k == 0 ? "bytes " : ", ") + std::to_string(ranges[k].first) + " to " + std::to_string(ranges[k].second - 1);
  }
  if (ranges.size() > kRangesNamed) text += " and " + std::to_string(ranges.size() - kRangesNamed) + " more ranges";
  return text + " hold neither what the game had there nor what the turn wrote";
}

}  // namespace

std::string foundInWrittenFile(FileSystem& files, const std::string& directory, const std::string& name,
                               const std::vector<const Entry*>& entries, File& journal) {
  bool existed = false;
  std::int64_t oldSize = 0;
  std::int64_t finalSize = 0;
  std::vector<Kept> kept;
  std::vector<const Entry*> written;
  for (const Entry* entry : entries) {
    switch (entry->kind) {
      case Kind::touched:
        existed = entry->existed;
        oldSize = entry->existed ? entry->size : 0;
        break;
      case Kind::originalBytes:
        kept.push_back({entry->offset, entry->dataLength, entry->dataAt});
        break;
      case Kind::written:
        written.push_back(entry);
        break;
      case Kind::settled:
        finalSize = entry->size;
        break;
      default:
        break;
    }
  }
  // Entries come in the order of the journal, which need not be that of their offsets, and
  // oldBytes relies on the latter.
  std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.offset < b.offset; });

  std::optional<File> file = files.openEntry(directory, name, /*create=*/false);
  // A file the run created may not have reached the disk.
  if (!file) return existed ? "it is gone" : "";
  std::vector<std::string> found;
  std::int64_t size = file->size();
  std::string sizes = " than the game had it (" + std::to_string(oldSize) + " bytes) and the turn left it (" +
                      std::to_string(finalSize) + ")";
  // A size between the two is a cut-off write and passes: with 100 bytes before and 300 after, 250
  // is accepted, while 301 is too long and 99 too short.
  if (size > std::max(oldSize, finalSize)) found.push_back("it is " + std::to_string(size) + " bytes long, longer" + sizes);
  if (size < std::min(oldSize, finalSize)) found.push_back("it is " + std::to_string(size) + " bytes long, shorter" + sizes);

  std::vector<std::pair<std::int64_t, std::int64_t>> foreign;
  std::vector<std::uint8_t> now;
  std::vector<std::uint8_t> old;
  std::vector<std::uint8_t> sums;
  for (const Entry* entry : written) {
    // In a written entry dataLength measures the checksums kept in the journal, while size
    // measures the bytes they stand for in the file.
    sums.resize(static_cast<std::size_t>(entry->dataLength));
    journal.read(entry->dataAt, sums);
    now.resize(static_cast<std::size_t>(entry->size));
    file->read(entry->offset, now);
    std::size_t index = 0;
    for (std::int64_t at = entry->offset; at < entry->offset + entry->size; ++index) {
      // The cuts fall on multiples of kBlockSize in the file, not in the entry, exactly as in
      // pieceChecksums. Cut differently, the pieces would no longer match their checksums.
      std::int64_t length = std::min(kBlockSize - at % kBlockSize, entry->offset + entry->size - at);
      auto piece = std::span(now).subspan(static_cast<std::size_t>(at - entry->offset), static_cast<std::size_t>(length));
      if (crc32(piece) != sumAt(sums, index)) {
        old.resize(piece.size());
        if (!oldBytes(kept, oldSize, at, old, journal) || !std::equal(old.begin(), old.end(), piece.begin())) {
          // Pieces that touch become one range, also across two entries, so a long foreign stretch
          // is named once.
          if (!foreign.empty() && foreign.back().second == at) {
            foreign.back().second = at + length;
          } else {
            foreign.emplace_back(at, at + length);
          }
        }
      }
      at += length;
    }
  }
  file->close();
  if (!foreign.empty()) found.push_back(describedRanges(foreign));
  std::string text;
  for (const std::string& part : found) text += (text.empty() ? "" : "; ") + part;
  return text;
}

}  // namespace zorvik::journal
