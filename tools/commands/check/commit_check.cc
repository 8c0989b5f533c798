/*
 * Foretells, without writing anything, the first reason for which the file system would refuse a
 * set of held changes, as a failure number and a message. The checks run from links among the
 * files, through the game directory and its free space, to the directories of created and then
 * removed files, and the first refusal ends them. Their order therefore decides which message the
 * caller gets. Directories are joined to entry names by plain concatenation, so each must be empty
 * or end in a separator.
 */
#include "commands/check/commit_check.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>

#include "journal/change_journal.h"
#include "platform/directory_facts.h"
#include "platform/failure_numbers.h"

namespace zorvik::tools {

namespace {

namespace fs = std::filesystem;

// The journal keeps a small file whole, else the ranges the commit writes.
constexpr std::int64_t kKeptWhole = 8 * 1024;
constexpr std::int64_t kEntrySize = 64;
// Each started piece of a write adds 4 bytes to the estimate: 513 bytes make 2 pieces, so 8.
constexpr std::int64_t kPiece = 512;

// block must be above zero. With a block of 4096, 4097 bytes become 8192 and 0 stays 0.
std::int64_t roundedUp(std::int64_t bytes, std::int64_t block) { return (bytes + block - 1) / block * block; }

bool isLink(const std::string& path) {
  std::error_code error;
  // Looks at the entry itself, not at what it points to. With the error argument a missing entry
  // counts as no link instead of throwing.
  return fs::is_symlink(fs::symlink_status(path, error));
}

// A directory as a host types it: without its final separator.
std::string shown(const std::string& directory) {
  if (directory.empty()) return ".";
  return directory.size() > 1 ? directory.substr(0, directory.size() - 1) : directory;
}

// What the commit writes to the file system: its journal and what the files
// grow by. An estimate from above: the journal's entries are counted large.
std::int64_t bytesWritten(const FileSystem::HeldChanges& changes, std::int64_t block) {
  std::int64_t journal = kEntrySize;
  std::int64_t growth = 0;
  for (const PlannedChange& change : changes.files) {
    std::int64_t old = change.creates ? 0 : change.file->size();
    // Old bytes past keptEnd count as kept; below, so does the part of each write that covers old
    // bytes. With old and keptEnd 10000, one write of 500 bytes at 9800 keeps 200 and makes 1
    // piece: 64 + 200 + 64 * 4 + 4 = 524 for the journal. The file grows by 300, so with blocks of
    // 4096 the result is 4096 + 4096 = 8192.
    std::int64_t kept = std::max<std::int64_t>(old - change.keptEnd, 0);
    std::int64_t pieces = 0;
    for (const auto& [offset, bytes] : change.writes) {
      auto length = static_cast<std::int64_t>(bytes.size());
      kept += std::clamp<std::int64_t>(old - offset, 0, length);
      pieces += (length + kPiece - 1) / kPiece;
    }
    if (old <= kKeptWhole) kept = old;
    journal += kept + kEntrySize * (3 + static_cast<std::int64_t>(change.writes.size())) + 4 * pieces;
    // Rounded for each file apart, since files do not share blocks here; a file that shrinks gives
    // nothing back.
    growth += roundedUp(std::max<std::int64_t>(change.finalSize - old, 0), block);
  }
  journal += kEntrySize * static_cast<std::int64_t>(changes.removed.size());
  return roundedUp(journal, block) + growth;
}

// Whether an entry may be created (and, unless only that, renamed and
// removed) in directory; the journal's own name for the message.
std::optional<CommitRefusal> refusedEntries(const std::string& directory, const std::string& entry, bool renamed,
                                            SystemCalls& system) {
  DirectoryFacts facts = directoryFacts(directory);
  std::string path = directory + entry;
  // The attributes come before the general refusal, so that the message can name the one to clear.
  if (facts.immutable) {
    return CommitRefusal{failure::numberForErrno(EPERM),
                         "cannot create " + path + ": the directory " + shown(directory) +
                             " is immutable (its i attribute; chattr -i clears it)"};
  }
  // Append-only still lets an entry be created, so it matters only where one is also renamed or
  // removed.
  if (renamed && facts.appendOnly) {
    return CommitRefusal{failure::numberForErrno(EPERM),
                         "cannot rename " + path + ": the directory " + shown(directory) +
                             " is append-only (its a attribute): a turn creates its journal there but may neither "
                             "rename nor remove it; chattr -a clears it"};
  }
  if (facts.changeRefusal != 0) {
    return CommitRefusal{failure::numberForErrno(facts.changeRefusal),
                         "cannot create " + path + ": " + system.describe(facts.changeRefusal)};
  }
  return std::nullopt;
}

}  // namespace

std::optional<CommitRefusal> commitRefusal(const FileSystem::HeldChanges& changes, const std::string& gameDirectory,
                                           SystemCalls& system) {
  if (changes.files.empty() && changes.removed.empty()) return std::nullopt;
  // The journal hears of each file first, and refuses a link it could not put back.
  for (const PlannedChange& change : changes.files) {
    // A created file may be named by a dangling link, which is handled further down.
    if (!change.creates && isLink(change.file->path())) {
      return CommitRefusal{failure::kAccessDenied, "cannot change " + change.file->path() +
                                                       ": it is a symbolic link, which the turn could not put back"};
    }
  }
  for (const auto& [directory, entry] : changes.removed) {
    if (isLink(directory + entry)) {
      return CommitRefusal{failure::kAccessDenied, "cannot change " + directory + entry +
                                                       ": it is a symbolic link, which the turn could not put back"};
    }
  }
  std::string journal(ChangeJournal::kTemporaryName);
  if (std::optional<CommitRefusal> refused = refusedEntries(gameDirectory, journal, /*renamed=*/true, system)) return refused;
  DirectoryFacts game = directoryFacts(gameDirectory);
  std::int64_t needed = bytesWritten(changes, game.blockSize);
  // Unknown free space refuses nothing, and exactly enough passes.
  if (game.freeBytes && *game.freeBytes < needed) {
    return CommitRefusal{failure::numberForErrno(ENOSPC),
                         "cannot write " + gameDirectory + journal + ": " + system.describe(ENOSPC) + " (" +
                             std::to_string(*game.freeBytes) + " bytes free, and the commit writes about " +
                             std::to_string(needed) + ")"};
  }
  // The game directory has just passed the stricter question, with renaming, so files created
  // there need no second one.
  std::set<std::string> asked{gameDirectory};
  for (const PlannedChange& change : changes.files) {
    if (!change.creates) continue;
    std::string directory(change.file->directory());
    // Creating a file through a dangling link makes the link's target, so the target's directory
    // is the one to ask.
    if (std::optional<std::string> target = danglingLinkTarget(change.file->path())) {
      std::error_code error;
      fs::path parent = fs::path(*target).parent_path();
      if (!fs::is_directory(parent, error)) {
        return CommitRefusal{failure::numberForErrno(ENOENT),
                             "cannot open " + change.file->path() + ": " + system.describe(ENOENT)};
      }
      // parent_path drops the separator that refusedEntries needs to join the name.
      directory = parent.string() + static_cast<char>(fs::path::preferred_separator);
    }
    if (!asked.insert(directory).second) continue;
    if (std::optional<CommitRefusal> refused = refusedEntries(directory, std::string(change.file->name()), false, system)) {
      return refused;
    }
  }
  for (const auto& [directory, entry] : changes.removed) {
    // Asked even of directories in the set above: those were asked about creating only, which lets
    // append-only pass.
    if (std::optional<CommitRefusal> refused = refusedEntries(directory, entry, /*renamed=*/true, system)) return refused;
  }
  return std::nullopt;
}

}  // namespace zorvik::tools
