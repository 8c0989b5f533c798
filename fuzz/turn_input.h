#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "fuzz_input.h"

namespace zorvik::fuzz {

// The files a fuzzed turn starts from. The last one lies in the current
// directory, all others in the game directory.
enum Slot : std::uint8_t {
  kPlanets, kShips, kPositions, kHulls, kCloakFlags, kCloakMarks, kOutboxIndex, kOutboxTexts, kConfig,
  kBuildings, kFactories, kLog, kJournal, kUnfinishedJournal, kCurrentHulls, kBadData, kSlotCount
};
inline constexpr std::array<std::string_view, kSlotCount> kSlotNames = {
    "PDATA.HST",  "SHIP.HST",   "SHIPXY.HST", "HULLSPEC.DAT", "SCD.HST",    "CLOAKC.HST",
    "MESSPNT.TMP", "MESS.TMP",  "ZORVIK.CFG", "ZORVIK.DAT",   "ZORVIK2.DAT", "ZORVIK.LOG",
    "ZORVIK.JNL", "ZORVIK.JN~", "HULLSPEC.DAT", "ZORVIK.BAD"};

// The game the input starts from, before its changes.
enum class Base : std::uint8_t { busy, plain, bare, kCount };

struct GameFiles {
  std::array<std::optional<Bytes>, kSlotCount> files;
  bool lowerCase = false;  // the host's files and the add-on's settings and tables in lower case
  // Every one of ZORVIK.B01 … ZORVIK.B99 is taken: by small files, and with
  // directoryBackups by directories where the number ends in 0 (ZORVIK.BAD
  // too, then, unless a slot gives it).
  bool allBackups = false;
  bool directoryBackups = false;
};

// The games of the test suite's builder, made once.
const GameFiles& baseGame(Base base);

// The input of fuzz_turn: a flags byte (bit 0: lower-case names; bits 1-2:
// the base game; bit 3: allBackups; bit 4: directoryBackups), then changes
// to it until the input ends. A change is
// one byte (low four bits: the slot; high four: the action) and its operands:
//   0 patch:   offset (2), length (1), bytes: the file is overwritten there,
//              growing with zeros if need be;
//   1 replace: length (2), bytes: the whole file;
//   2 resize:  size (2): cut, or grown with zeros;
//   3 remove:  the file is not there;
//   4 fill:    offset (2), count (2), value (1);
//   5 entry:   a journal entry (see readJournalEntry), appended with the
//              header rewritten;
//   6 append:  length (2), bytes.
// currentDirectory is what a journal entry naming it holds.
GameFiles decodeTurnInput(std::span<const std::uint8_t> input, const std::string& currentDirectory);

// Writes fuzz_turn inputs, for the seed corpus.
class TurnInputWriter {
 public:
  TurnInputWriter(Base base, bool lowerCase, bool allBackups = false, bool directoryBackups = false);
  void patch(Slot slot, std::size_t offset, std::span<const std::uint8_t> bytes);
  void replace(Slot slot, std::span<const std::uint8_t> bytes);
  void resize(Slot slot, std::uint16_t size);
  void remove(Slot slot);
  void journalEntry(Slot slot, const journal::Entry& entry, std::span<const std::uint8_t> data);
  // The patches that turn from into to, in pieces of at most 255 bytes.
  void patchDifferences(Slot slot, const Bytes& from, const Bytes& to);
  const Bytes& result() const { return output_.result(); }

 private:
  void op(Slot slot, std::uint8_t action) { output_.u8(static_cast<std::uint8_t>(slot | (action << 4))); }
  ByteWriter output_;
};

// The name a slot's file has on the disk.
std::string fileName(const GameFiles& game, Slot slot);

}  // namespace zorvik::fuzz
