/*
 * Takes a fingerprint of each guarded host file, its size and a 64-bit hash, and keeps the set
 * with a time in a small text file of five lines. Reading yields the same GuardedFile values in
 * the same order as a fresh look at the directory, so a caller can compare the two vectors with
 * ==. The parser accepts only the form the writer produces, so lineOf and fileOf have to change
 * together. The record is replaced through a temporary file, and failed system calls in writing it
 * become a ToolFailure.
 */
#include "commands/run/turn_record.h"

#include <array>
#include <cerrno>
#include <charconv>

#include "gamefiles/tool_failure.h"
#include "hostfiles/game_folder.h"
#include "platform/file_system.h"

namespace zorvik::tools {

namespace {

// The order counts: record lines are parsed by position and the vectors are compared element by
// element.
constexpr std::array<std::string_view, 3> kGuardedNames{"PDATA.HST", "SHIP.HST", "SHIPXY.HST"};
constexpr std::string_view kHeader = "Zorvik turn record 1";
constexpr std::string_view kWhenPrefix = "last turn ";
constexpr std::string_view kTemporaryName = "ZORVIK.RU~";
// Far more than the header, the time and three file lines take.
constexpr std::int64_t kLargestRecord = 512;
constexpr std::int64_t kDigestChunk = 1 << 16;

// 64-bit FNV-1a: quick, and for a file the host rewrote, a chance of a
// match by accident that no host will meet.
std::uint64_t fnv1a(std::span<const std::uint8_t> bytes, std::uint64_t hash) {
  // The hash so far comes in as an argument, so a file can be digested in pieces: "a" and then "b"
  // gives the same as "ab" at once. The multiplication wraps modulo 2 to the 64th, as the
  // algorithm expects.
  for (std::uint8_t byte : bytes) {
    hash ^= byte;
    hash *= 0x100000001b3ULL;
  }
  return hash;
}
// Also the digest of an empty file, which is thus recorded with size 0 and stays distinct from an
// absent one.
constexpr std::uint64_t kFnvStart = 0xcbf29ce484222325ULL;

// Fills the text from the right, four bits a digit, so leading zeros remain: 255 gives
// 00000000000000ff. fileOf relies on the fixed width.
std::string hex16(std::uint64_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(16, '0');
  for (int k = 15; k >= 0; --k, value >>= 4) text[static_cast<std::size_t>(k)] = kDigits[value & 15];
  return text;
}

// Checks the shape alone, digits and separators in their places, not whether the date exists.
bool isTime(std::string_view text) {
  static constexpr std::string_view kShape = "dddd-dd-dd dd:dd:dd";
  if (text.size() != kShape.size()) return false;
  for (std::size_t k = 0; k < text.size(); ++k) {
    bool digit = text[k] >= '0' && text[k] <= '9';
    if (kShape[k] == 'd' ? !digit : text[k] != kShape[k]) return false;
  }
  return true;
}

// "NAME SIZE DIGEST" or "NAME - -", as lineOf writes it.
std::optional<GuardedFile> fileOf(std::string_view line, std::string_view name) {
  // The length test comes before the index, so a line that is just the name is turned down without
  // reading past its end.
  if (!line.starts_with(name) || line.size() <= name.size() || line[name.size()] != ' ') return std::nullopt;
  line.remove_prefix(name.size() + 1);
  GuardedFile file{std::string(name), std::nullopt, 0};
  if (line == "- -") return file;
  std::size_t blank = line.find(' ');
  // A 64-bit signed size has at most 19 digits, and exactly 16 characters must follow the blank.
  // In "120 00000000000000ff" the blank is at 3 and 20 - 3 - 1 is 16.
  if (blank == std::string_view::npos || blank == 0 || blank > 19 || line.size() - blank - 1 != 16) return std::nullopt;
  std::int64_t size = 0;
  std::string_view digits = line.substr(0, blank);
  auto [sizeEnd, sizeError] = std::from_chars(digits.data(), digits.data() + digits.size(), size);
  if (sizeError != std::errc() || sizeEnd != digits.data() + digits.size() || size < 0) return std::nullopt;
  std::string_view hex = line.substr(blank + 1);
  std::uint64_t digest = 0;
  auto [hexEnd, hexError] = std::from_chars(hex.data(), hex.data() + hex.size(), digest, 16);
  // from_chars also takes capital hex digits; writing the number again and comparing rejects them,
  // as lineOf writes small ones.
  if (hexError != std::errc() || hexEnd != hex.data() + hex.size() || hex16(digest) != hex) return std::nullopt;
  file.size = size;
  file.digest = digest;
  return file;
}

std::string lineOf(const GuardedFile& file) {
  // The digest of an absent file is not written; fileOf gives it back as 0, the value
  // guardedFilesOf uses, so the two compare equal.
  if (!file.size) return file.name + " - -\n";
  return file.name + " " + std::to_string(*file.size) + " " + hex16(file.digest) + "\n";
}

void require(SystemCalls& system, SystemCalls::Result result, const std::string& path, std::string_view doing) {
  if (!result.ok()) throw ToolFailure(path + ": cannot " + std::string(doing) + ": " + system.describe(result.error));
}

}  // namespace

std::vector<GuardedFile> guardedFilesOf(GameReader& game) {
  std::vector<GuardedFile> files;
  for (std::string_view name : kGuardedNames) {
    GuardedFile file{std::string(name), std::nullopt, 0};
    std::optional<GameReader::Found> found = game.find(name);
    if (found && found->kind == EntryKind::file) {
      std::uint64_t hash = kFnvStart;
      std::int64_t size = 0;
      for (;;) {
        // size is both the total so far and the next offset. A file of 70000 bytes takes reads of
        // 65536 and 4464, and the short one ends the loop; one of exactly 65536 needs a second,
        // empty read.
        Bytes chunk = game.read(*found, size, kDigestChunk);
        hash = fnv1a(chunk, hash);
        size += static_cast<std::int64_t>(chunk.size());
        if (static_cast<std::int64_t>(chunk.size()) < kDigestChunk) break;
      }
      file.size = size;
      file.digest = hash;
    }
    files.push_back(std::move(file));
  }
  return files;
}

std::optional<TurnRecord> readTurnRecord(GameReader& game) {
  std::optional<GameReader::Found> found = game.find(kTurnRecordName);
  if (!found) return std::nullopt;
  auto damaged = [&](std::string_view why) {
    return ToolFailure(found->path + ": " + std::string(why) +
                       ", not a record zrvtool run writes; zrvtool run --again plays the turn and writes it afresh");
  };
  if (found->kind == EntryKind::file && found->size > kLargestRecord) throw damaged("too long");
  Bytes bytes = game.readAll(*found, kLargestRecord);
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // The lines are views into bytes, which must outlive them; what the record keeps is copied into
  // strings.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    // The last line needs its line end too, so a record cut off in the middle of a line is not
    // accepted.
    if (end == std::string_view::npos) throw damaged("its last line has no end");
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  // Exactly five lines, the header, the time and one for each guarded name; the indexing below
  // depends on this.
  if (lines.size() != 2 + kGuardedNames.size() || lines[0] != kHeader) throw damaged("damaged");
  TurnRecord record;
  if (!lines[1].starts_with(kWhenPrefix) || !isTime(lines[1].substr(kWhenPrefix.size()))) throw damaged("damaged");
  record.when = std::string(lines[1].substr(kWhenPrefix.size()));
  for (std::size_t k = 0; k < kGuardedNames.size(); ++k) {
    std::optional<GuardedFile> file = fileOf(lines[2 + k], kGuardedNames[k]);
    if (!file) throw damaged("damaged");
    record.files.push_back(*file);
  }
  return record;
}

void writeTurnRecord(GameReader& game, const TurnRecord& record) {
  SystemCalls& system = game.system();
  game.forget();
  FileSystem files(system);
  Folder folder = gameFolder(files, game.directory());
  std::optional<GameReader::Found> existing = game.find(kTurnRecordName);
  std::string entry = existing ? existing->entry : folder.entryToCreate(kTurnRecordName);
  // The temporary name in the same case as the record's.
  bool lower = !entry.empty() && entry[0] == 'z';
  std::string temporary(kTemporaryName);
  if (lower) {
    for (char& c : temporary) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }

  std::string text = std::string(kHeader) + "\n" + std::string(kWhenPrefix) + record.when + "\n";
  for (const GuardedFile& file : record.files) text += lineOf(file);
  std::string path = game.directory() + temporary;
  SystemCalls::Result opened = system.open(path, OpenAccess::readWrite, true);
  require(system, opened, path, "create");
  int fd = static_cast<int>(opened.value);
  // A temporary file left by an interrupted run is opened again, and its old bytes must not remain
  // behind a shorter text.
  SystemCalls::Result written = system.truncate(fd, 0);
  if (written.ok()) {
    written = system.writeAt(fd, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), 0);
    // A short write counts as ok by itself, so it is turned into an error here.
    if (written.ok() && written.value != static_cast<std::int64_t>(text.size())) written.error = EIO;
  }
  // Synced before the rename, or a crash could leave the record's name on incomplete contents.
  if (written.ok()) written = system.sync(fd);
  // Closed whether or not the writing worked; its own error counts only if no earlier step failed,
  // so the first cause is reported.
  SystemCalls::Result closed = system.close(fd);
  if (written.ok()) written = closed;
  // The unfinished temporary goes before require throws, and the previous record is still
  // untouched at this point.
  if (!written.ok()) system.remove(path);
  require(system, written, path, "write");
  require(system, system.rename(path, game.directory() + entry), game.directory() + entry, "replace");
  // On POSIX systems the rename itself is sure to outlast a crash only once the directory is
  // synced.
  require(system, system.syncDirectory(game.directory()), game.shownDirectory(), "sync");
  game.forget();
}

// Has no full stop because playTurn continues the sentence.
std::string alreadyPlayedText(const TurnRecord& record) {
  return "a turn already ran on these host files (" + record.when + "), and the host has not written them since";
}

}  // namespace zorvik::tools
