#include "commands/game_copy.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "commands/interruption.h"
#include "gamefiles/tool_failure.h"
#include "platform/byte_text.h"
#include "run/log_entry.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace zorvik::tools {

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kChunk = 1 << 20;
// A log of years is copied as a sparse file that holds only its end, which
// is all a turn reads of it: the same size, the same last bytes.
constexpr std::string_view kLogName = "ZORVIK.LOG";
static_assert(kChunk >= kLogTailRead);

// The copy's owner may read and write it whatever the real file allows:
// what the real file allows this user is asked of the real file itself.
fs::perms copyRights(fs::perms real) { return real | fs::perms::owner_read | fs::perms::owner_write; }

void keepTime(const fs::path& from, const std::string& to) {
  std::error_code unknown;
  // The time goes along, by which a turn picks the oldest backup to replace.
  fs::file_time_type time = fs::last_write_time(from, unknown);
  if (!unknown) fs::last_write_time(to, time, unknown);
}

void writeCopy(SystemCalls& system, GameReader& from, const GameReader::Found& file, const fs::path& real,
               const std::string& to) {
  std::error_code unknown;
  fs::perms rights = fs::status(real, unknown).permissions();
  SystemCalls::Result opened = system.open(to, OpenAccess::readWrite, true);
  if (!opened.ok()) throw ToolFailure(to + ": cannot create: " + system.describe(opened.error));
  auto descriptor = static_cast<int>(opened.value);
  // Before a byte is in it: a copy is never more open than its original.
  if (!unknown) fs::permissions(to, copyRights(rights), unknown);
  int error = 0;
  std::int64_t start = 0;
  if (equalsIgnoringAsciiCase(file.entry, kLogName) && file.size > kChunk) {
    start = file.size - kChunk;
    error = system.truncate(descriptor, file.size).error;
  }
  try {
    for (std::int64_t at = start; at < file.size && error == 0; at += kChunk) {
      InterruptionGuard::throwIfInterrupted();
      Bytes bytes = from.read(file, at, kChunk);
      SystemCalls::Result written = system.writeAt(descriptor, bytes.data(), bytes.size(), at);
      error = written.error;
    }
  } catch (...) {
    system.close(descriptor);
    throw;
  }
  SystemCalls::Result closed = system.close(descriptor);
  if (error == 0) error = closed.error;
  if (error != 0) throw ToolFailure(to + ": cannot write: " + system.describe(error));
  keepTime(real, to);
}

// An empty stand-in with the real file's rights, for a file this user
// cannot read: the turn is refused it just the same (its rights are asked
// of the real file).
void writeStandIn(const fs::path& from, const std::string& to) {
  std::error_code error;
  fs::perms rights = fs::symlink_status(from, error).permissions();
  if (std::FILE* created = std::fopen(to.c_str(), "wb")) std::fclose(created);
  if (!fs::exists(to, error)) throw ToolFailure(to + ": cannot create");
  fs::permissions(to, copyRights(rights), error);
}

void makeDirectory(const std::string& path) {
  std::error_code error;
  fs::create_directory(path, error);
  if (error) throw ToolFailure(path + ": cannot create: " + error.message());
}

// Something that is neither a file nor a directory: the turn refuses it,
// and so it meets one in the copy.
void makeOther(const std::string& path) {
#ifndef _WIN32
  if (::mkfifo(path.c_str(), 0600) == 0) return;
  throw ToolFailure(path + ": cannot create a FIFO: " + std::string(std::strerror(errno)));
#else
  throw ToolFailure(path + ": not a regular file, which no copy can stand for (a turn ends with failure 75 on it)");
#endif
}

void makeLink(const fs::path& target, const std::string& path) {
  std::error_code error;
  fs::create_symlink(target, path, error);
  if (error) throw ToolFailure(path + ": cannot create a symbolic link: " + error.message());
}

}  // namespace

void GameCopier::copy(GameReader& from, const std::string& realDirectory, const std::vector<std::string>& entries,
                      const std::string& to) {
  SystemCalls& system = system_;
  for (const std::string& entry : entries) {
    fs::path real = realDirectory + entry;
    std::string copy = to + entry;
    std::error_code error;
    fs::file_status link = fs::symlink_status(real, error);
    if (error) continue;  // gone since it was listed
    fs::file_status target = fs::status(real, error);
    if (fs::is_symlink(link) && error) {
      if (error == std::errc::too_many_symbolic_link_levels) {
        makeLink(entry, copy);
      } else {
        // Whether the file's directory exists is asked of the real one.
        std::string nowhere = elsewhere_ + std::to_string(linksElsewhere_++);
        makeDirectory(nowhere);
        makeLink(fs::path(nowhere) / entry, copy);
      }
      continue;
    }
    if (fs::is_directory(target)) {
      makeDirectory(copy);
    } else if (!fs::is_regular_file(target)) {
      makeOther(copy);
    } else {
      std::optional<GameReader::Found> found;
      try {
        found = from.find(entry);
      } catch (const ToolFailure&) {
      }
      if (found && found->entry == entry && found->kind == EntryKind::file) {
        writeCopy(system, from, *found, real, copy);
      } else {
        writeStandIn(real, copy);
      }
    }
  }
}

}  // namespace zorvik::tools
