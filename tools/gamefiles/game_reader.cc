#include "gamefiles/game_reader.h"

#include <algorithm>
#include <cerrno>

#include "gamefiles/tool_failure.h"
#include "platform/byte_text.h"
#include "platform/platform_conventions.h"

namespace zorvik::tools {

namespace {

std::string kindText(EntryKind kind) {
  return kind == EntryKind::directory ? "a directory" : "not a regular file";
}

// One open descriptor, closed however the reading ends.
class ReadingHandle {
 public:
  ReadingHandle(SystemCalls& system, const std::string& path) : system_(system), path_(path) {
    SystemCalls::Result opened = system.open(path, OpenAccess::readOnly, false);
    if (!opened.ok()) throw ToolFailure(path + ": cannot open: " + system.describe(opened.error));
    descriptor_ = static_cast<int>(opened.value);
    SystemCalls::Status status = system.status(descriptor_);
    if (!status.ok() || status.kind != EntryKind::file) {
      system_.close(descriptor_);
      if (!status.ok()) throw ToolFailure(path + ": cannot look at it: " + system.describe(status.error));
      throw ToolFailure(path + ": " + kindText(status.kind) + " where a file belongs");
    }
  }
  ReadingHandle(const ReadingHandle&) = delete;
  ReadingHandle& operator=(const ReadingHandle&) = delete;
  ~ReadingHandle() { system_.close(descriptor_); }

  Bytes read(std::int64_t offset, std::int64_t length) {
    Bytes bytes(static_cast<std::size_t>(length));
    SystemCalls::Result got = system_.readAt(descriptor_, bytes.data(), bytes.size(), offset);
    if (!got.ok()) throw ToolFailure(path_ + ": cannot read: " + system_.describe(got.error));
    bytes.resize(static_cast<std::size_t>(got.value));
    return bytes;
  }

 private:
  SystemCalls& system_;
  std::string path_;
  int descriptor_ = -1;
};

}  // namespace

GameReader::GameReader(SystemCalls& system, std::string directory)
    : system_(system), directory_(std::move(directory)) {
  directory_ = withSeparator(std::move(directory_));
}

std::string GameReader::shownDirectory() const {
  if (directory_.empty()) return "the current directory";
  if (directory_.size() > 1) return directory_.substr(0, directory_.size() - 1);
  return directory_;
}

void GameReader::requireDirectory() { entries(); }

const std::vector<std::string>& GameReader::entries() {
  if (!entries_) {
    std::vector<std::string> names;
    SystemCalls::Result listed = system_.listDirectory(directory_, names);
    if (!listed.ok()) {
      std::string shown = shownDirectory();
      if (listed.error == ENOENT) throw ToolFailure(shown + ": no such directory");
      if (listed.error == ENOTDIR) throw ToolFailure(shown + ": not a directory");
      throw ToolFailure(shown + ": cannot list the directory: " + system_.describe(listed.error));
    }
    entries_ = std::move(names);
  }
  return *entries_;
}

std::vector<std::string> GameReader::variantsOf(std::string_view name) {
  std::vector<std::string> found;
  for (const std::string& entry : entries()) {
    if (equalsIgnoringAsciiCase(entry, name)) found.push_back(entry);
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::optional<GameReader::Found> GameReader::find(std::string_view name) {
  if (!listing_) listing_.emplace(entries());
  std::optional<std::string> entry = listing_->entryFor(name);
  if (!entry) return std::nullopt;
  Found found;
  found.entry = *entry;
  found.path = directory_ + found.entry;
  SystemCalls::Result opened = system_.open(found.path, OpenAccess::readOnly, false);
  if (!opened.ok()) {
    if (opened.error == ENOENT) return std::nullopt;
    // A directory cannot be opened everywhere; what it is matters, not why.
    if (opened.error == EISDIR) {
      found.kind = EntryKind::directory;
      return found;
    }
    throw ToolFailure(found.path + ": cannot open: " + system_.describe(opened.error));
  }
  auto descriptor = static_cast<int>(opened.value);
  SystemCalls::Status status = system_.status(descriptor);
  system_.close(descriptor);
  if (!status.ok()) throw ToolFailure(found.path + ": cannot look at it: " + system_.describe(status.error));
  found.kind = status.kind;
  found.size = status.size;
  return found;
}

GameReader::Found GameReader::require(std::string_view name, std::string_view whatItIs) {
  std::optional<Found> found = find(name);
  if (!found) {
    throw ToolFailure(directory_ + std::string(name) + ": missing (" + std::string(whatItIs) + ")");
  }
  if (found->kind != EntryKind::file) throw ToolFailure(found->path + ": " + kindText(found->kind) + " where a file belongs");
  return *found;
}

Bytes GameReader::read(const Found& file, std::int64_t offset, std::int64_t length) {
  if (length <= 0) return {};
  ReadingHandle handle(system_, file.path);
  return handle.read(offset, length);
}

Bytes GameReader::readAll(const Found& file, std::int64_t limit) {
  if (file.kind != EntryKind::file) throw ToolFailure(file.path + ": " + kindText(file.kind) + " where a file belongs");
  if (file.size > limit) {
    throw ToolFailure(file.path + ": " + std::to_string(file.size) + " bytes, more than the " + std::to_string(limit) +
                      " that such a file can hold");
  }
  ReadingHandle handle(system_, file.path);
  // One byte more than the size seen at the look-up tells a file that grew.
  Bytes bytes = handle.read(0, file.size + 1);
  if (static_cast<std::int64_t>(bytes.size()) > limit) throw ToolFailure(file.path + ": grew while it was read");
  return bytes;
}

}  // namespace zorvik::tools
