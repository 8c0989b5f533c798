#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "journal/journal_entry.h"

namespace zorvik::fuzz {

using Bytes = std::vector<std::uint8_t>;

// Reads a fuzzer's input front to back. Past the end every number reads 0
// and every run of bytes is empty, so any input decodes to something.
class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> input) : input_(input) {}

  bool atEnd() const { return at_ >= input_.size(); }
  std::uint8_t u8();
  std::uint16_t u16();
  std::uint32_t u32();
  // Up to count bytes: fewer when the input ends first.
  Bytes bytes(std::size_t count);

 private:
  std::span<const std::uint8_t> input_;
  std::size_t at_ = 0;
};

// Writes what ByteReader reads, for the seed corpus.
class ByteWriter {
 public:
  void u8(std::uint8_t value) { bytes_.push_back(value); }
  void u16(std::uint16_t value);
  void u32(std::uint32_t value);
  void bytes(std::span<const std::uint8_t> data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }
  const Bytes& result() const { return bytes_; }

 private:
  Bytes bytes_;
};

// Names a fuzzed journal entry can pick by number rather than spell.
inline constexpr std::array<std::string_view, 20> kKnownNames = {
    "PDATA.HST",   "SHIP.HST",   "SHIPXY.HST", "HULLSPEC.DAT", "SCD.HST",    "CLOAKC.HST", "MESSPNT.TMP",
    "MESS.TMP",    "ZORVIK.CFG", "ZORVIK.DAT", "ZORVIK2.DAT",  "ZORVIK.LOG", "ZORVIK.JNL", "ZORVIK.JN~",
    "ZORVIK.BAD",  "ZORVIK.B01", "pdata.hst",  "mess.tmp",     "zorvik.cfg", "NEW.FILE"};

// One journal entry, encoded with its checksums so that the fuzzer reaches
// the undo behind them. Layout in the input: kind, place, existed (1 byte
// each), name, second name (a length byte, then that many bytes; a length of
// 0 is followed by the number of a known name), size and offset (4 bytes
// each), the length of the data (2 bytes) and the data. An entry of the kind
// that names the current directory always names currentDirectory: the only
// one a run ever records.
Bytes readJournalEntry(ByteReader& input, const std::string& currentDirectory);
void writeJournalEntry(ByteWriter& output, const journal::Entry& entry, std::span<const std::uint8_t> data);

// Appends an encoded entry to a journal's bytes and rewrites the header with
// the new size, as the program's own journal does; an empty journal gets its
// header first.
void appendToJournal(Bytes& journalBytes, const Bytes& encodedEntry);

}  // namespace zorvik::fuzz
