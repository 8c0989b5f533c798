#include "turn_input.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "gamekit/game_builder.h"
#include "platform/byte_text.h"
#include "support/busy_game.h"

namespace zorvik::fuzz {

namespace {

constexpr std::size_t kLargestFill = 8192;

// Reads back what the builder wrote into directory and current.
GameFiles filesIn(const std::string& directory, const std::string& current) {
  GameFiles game;
  for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
    std::string path = (slot == kCurrentHulls ? current : directory) + std::string(kSlotNames[slot]);
    if (std::filesystem::exists(path)) game.files[slot] = gamekit::readBytes(path);
  }
  return game;
}

GameFiles buildBase(Base base) {
  std::string root = (std::filesystem::temp_directory_path() / ("zorvik-fuzz-base-" + std::to_string(getpid()))).string();
  std::string directory = root + "/game/";
  std::string current = root + "/cwd/";
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(directory);
  std::filesystem::create_directories(current);
  gamekit::GameBuilder game(directory);
  game.config = gamekit::typicalConfig();
  switch (base) {
    case Base::busy:
      testing::writeBusyGame(game, current);
      break;
    case Base::plain:
      // Both ship rules on, every file in place: orders are patched in.
      game.config.birdmenCloakFreighters = 1;
      game.config.randomJumpHull = 5;
      game.writeAll();
      game.writeCloakFlags();
      game.writeCloakMarks();
      std::filesystem::copy_file(directory + "HULLSPEC.DAT", current + "HULLSPEC.DAT");
      break;
    case Base::bare:
      game.writeBuildingFile();
      break;
    case Base::kCount:
      throw std::logic_error("no such base game");
  }
  GameFiles files = filesIn(directory, current);
  std::filesystem::remove_all(root);
  return files;
}

void writeAt(Bytes& file, std::size_t offset, std::span<const std::uint8_t> bytes) {
  if (file.size() < offset + bytes.size()) file.resize(offset + bytes.size(), 0);
  std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(offset));
}

}  // namespace

const GameFiles& baseGame(Base base) {
  static const std::array<GameFiles, static_cast<std::size_t>(Base::kCount)> bases = {
      buildBase(Base::busy), buildBase(Base::plain), buildBase(Base::bare)};
  return bases[static_cast<std::size_t>(base)];
}

GameFiles decodeTurnInput(std::span<const std::uint8_t> input, const std::string& currentDirectory) {
  ByteReader reader(input);
  std::uint8_t flags = reader.u8();
  GameFiles game = baseGame(static_cast<Base>(((flags >> 1) & 3) % static_cast<int>(Base::kCount)));
  game.lowerCase = (flags & 1) != 0;
  game.allBackups = (flags & 8) != 0;
  game.directoryBackups = (flags & 16) != 0;
  while (!reader.atEnd()) {
    std::uint8_t op = reader.u8();
    std::optional<Bytes>& file = game.files[(op & 0x0f) % kSlotCount];
    std::uint8_t action = static_cast<std::uint8_t>((op >> 4) % 7);
    if (action == 3) {
      file.reset();
      continue;
    }
    if (!file) file.emplace();
    switch (action) {
      case 0: {
        std::uint16_t offset = reader.u16();
        writeAt(*file, offset, reader.bytes(reader.u8()));
        break;
      }
      case 1:
        *file = reader.bytes(reader.u16());
        break;
      case 2:
        file->resize(reader.u16(), 0);
        break;
      case 4: {
        std::uint16_t offset = reader.u16();
        std::size_t count = std::min<std::size_t>(reader.u16(), kLargestFill);
        writeAt(*file, offset, Bytes(count, reader.u8()));
        break;
      }
      case 5:
        appendToJournal(*file, readJournalEntry(reader, currentDirectory));
        break;
      case 6: {
        Bytes more = reader.bytes(reader.u16());
        file->insert(file->end(), more.begin(), more.end());
        break;
      }
    }
  }
  return game;
}

TurnInputWriter::TurnInputWriter(Base base, bool lowerCase, bool allBackups, bool directoryBackups) {
  output_.u8(static_cast<std::uint8_t>((static_cast<int>(base) << 1) | (lowerCase ? 1 : 0) | (allBackups ? 8 : 0) |
                                       (directoryBackups ? 16 : 0)));
}

void TurnInputWriter::patch(Slot slot, std::size_t offset, std::span<const std::uint8_t> bytes) {
  for (std::size_t done = 0; done < bytes.size(); done += 255) {
    std::size_t length = std::min<std::size_t>(255, bytes.size() - done);
    op(slot, 0);
    output_.u16(static_cast<std::uint16_t>(offset + done));
    output_.u8(static_cast<std::uint8_t>(length));
    output_.bytes(bytes.subspan(done, length));
  }
}

void TurnInputWriter::replace(Slot slot, std::span<const std::uint8_t> bytes) {
  op(slot, 1);
  output_.u16(static_cast<std::uint16_t>(bytes.size()));
  output_.bytes(bytes.first(std::min<std::size_t>(bytes.size(), 0xffff)));
}

void TurnInputWriter::resize(Slot slot, std::uint16_t size) {
  op(slot, 2);
  output_.u16(size);
}

void TurnInputWriter::remove(Slot slot) { op(slot, 3); }

void TurnInputWriter::journalEntry(Slot slot, const journal::Entry& entry, std::span<const std::uint8_t> data) {
  op(slot, 5);
  writeJournalEntry(output_, entry, data);
}

void TurnInputWriter::patchDifferences(Slot slot, const Bytes& from, const Bytes& to) {
  if (to.size() < from.size()) resize(slot, static_cast<std::uint16_t>(to.size()));
  std::size_t at = 0;
  while (at < to.size()) {
    if (at < from.size() && from[at] == to[at]) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < to.size() && end - at < 255 && (end >= from.size() || from[end] != to[end])) ++end;
    patch(slot, at, std::span(to).subspan(at, end - at));
    at = end;
  }
}

std::string fileName(const GameFiles& game, Slot slot) {
  // The journal's names are the program's own, always in capitals.
  bool own = slot == kJournal || slot == kUnfinishedJournal;
  return game.lowerCase && !own ? asciiLowered(kSlotNames[slot]) : std::string(kSlotNames[slot]);
}

}  // namespace zorvik::fuzz
