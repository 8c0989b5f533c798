/*
 * Lays the changes of a turn that was not committed over the real disk, so that a reader sees the
 * game as the commit would leave it. HeldFiles indexes those changes by directory and entry name;
 * HeldGameView turns a path into such an entry and answers from it, and passes on what it does not
 * hold. open hands out descriptors of its own, which status, readAt and close look up in open_
 * before they forward a call. The view keeps a reference to the HeldFiles and pointers into it, so
 * these must outlive the view.
 */
#include "commands/check/held_files.h"

#include <algorithm>
#include <cerrno>

#include "platform/byte_text.h"
#include "platform/platform_conventions.h"

namespace zorvik::tools {

namespace {

// Two spellings of one entry must meet in one key where case is ignored; the spelling as given is
// kept beside the key, for listings.
std::string keyOf(std::string_view entry) {
  return kNativePaths.capitals ? asciiUppered(std::string(entry)) : std::string(entry);
}

}  // namespace

HeldFiles::HeldFiles(const FileSystem::HeldChanges& changes) {
  for (const PlannedChange& change : changes.files) {
    Held held;
    held.path = change.file->path();
    held.made = change.creates;
    held.keptEnd = change.keptEnd;
    for (const auto& [offset, bytes] : change.writes) held.writes.emplace_back(offset, std::vector(bytes.begin(), bytes.end()));
    held.size = change.finalSize;
    std::string entry(change.file->name());
    files_[{std::string(change.file->directory()), keyOf(entry)}] = {entry, std::move(held)};
  }
  for (const auto& [directory, entry] : changes.removed) {
    Held gone;
    gone.path = directory + entry;
    gone.removed = true;
    // try_emplace leaves alone what the loop above has put in: a name that is both changed and
    // removed counts as changed.
    files_.try_emplace({directory, keyOf(entry)}, entry, std::move(gone));
  }
}

const HeldFiles::Held* HeldFiles::find(const std::string& directory, std::string_view entry) const {
  auto found = files_.find({directory, keyOf(entry)});
  return found == files_.end() ? nullptr : &found->second.second;
}

std::vector<std::pair<std::string, const HeldFiles::Held*>> HeldFiles::in(const std::string& directory) const {
  std::vector<std::pair<std::string, const Held*>> found;
  for (const auto& [key, file] : files_) {
    if (key.first == directory) found.emplace_back(file.first, &file.second);
  }
  return found;
}

std::vector<std::string> HeldFiles::directories() const {
  std::vector<std::string> found;
  for (const auto& [key, file] : files_) {
    // The map is ordered by directory first, so the entries of one directory lie together and a
    // look at the last one found drops repeats.
    if (found.empty() || found.back() != key.first) found.push_back(key.first);
  }
  return found;
}

HeldGameView::HeldGameView(SystemCalls& disk, const HeldFiles& held, std::vector<Place> places)
    : ForwardingSystemCalls(disk), held_(held), places_(std::move(places)) {
  // The current directory ("") holds every relative path: the others first.
  std::stable_sort(places_.begin(), places_.end(),
                   [](const Place& a, const Place& b) { return a.directory.size() > b.directory.size(); });
}

// A disk file opened for kept bytes belongs to the view; one whose reader never called close is
// closed here.
HeldGameView::~HeldGameView() {
  for (const auto& [descriptor, file] : open_) {
    if (file.disk >= 0) next().close(file.disk);
  }
}

const HeldGameView::Place* HeldGameView::placeOf(const std::string& directory) const {
  for (const Place& place : places_) {
    if (place.directory == directory) return &place;
  }
  return nullptr;
}

// Tries the places from the longest directory to the shortest and takes the first that leaves a
// bare entry name. With the places "game/" and "", the path "game/A.DAT" is looked up as "A.DAT"
// in the first; under "" alone the rest would still hold a separator and be passed over.
const HeldFiles::Held* HeldGameView::heldAt(const std::string& path) const {
  for (const Place& place : places_) {
    if (path.compare(0, place.directory.size(), place.directory) != 0) continue;
    std::string entry = path.substr(place.directory.size());
    if (entry.empty() || entry.find_first_of(kNativeSeparators) != std::string::npos) continue;
    // One directory named two ways: a file made under either name is there.
    const HeldFiles::Held* found = nullptr;
    for (const std::string& run : place.runDirectories) {
      const HeldFiles::Held* held = held_.find(run, entry);
      // A removal under one name of the directory gives way to a file held under another;
      // otherwise the first one found stays.
      if (held != nullptr && (found == nullptr || found->removed)) found = held;
    }
    return found;
  }
  return nullptr;
}

SystemCalls::Result HeldGameView::open(const std::string& path, OpenAccess access, bool create) {
  const HeldFiles::Held* held = heldAt(path);
  if (held == nullptr) return ForwardingSystemCalls::open(path, access, create);
  if (access != OpenAccess::readOnly || create) return {0, EROFS};
  if (held->removed) return {0, ENOENT};
  int descriptor = nextDescriptor_++;
  // The disk is not opened yet: that waits until readAt needs kept bytes.
  open_[descriptor] = {held};
  return {descriptor, 0};
}

SystemCalls::Status HeldGameView::status(int fd) {
  auto found = open_.find(fd);
  if (found == open_.end()) return ForwardingSystemCalls::status(fd);
  return {EntryKind::file, found->second.file->size, 0, 0};
}

// Builds the range in layers: zeros, then the kept bytes from the disk, then the held writes. The
// length is cut at the file's final size: 100 bytes asked at 950 of a file of 1000 give 50, and at
// 1000 or beyond they give 0.
SystemCalls::Result HeldGameView::readAt(int fd, std::uint8_t* buffer, std::size_t count, std::int64_t offset) {
  auto found = open_.find(fd);
  if (found == open_.end()) return ForwardingSystemCalls::readAt(fd, buffer, count, offset);
  Open& open = found->second;
  const HeldFiles::Held& file = *open.file;
  if (offset < 0) return {0, EINVAL};
  auto length = static_cast<std::int64_t>(std::min<std::int64_t>(static_cast<std::int64_t>(count), std::max<std::int64_t>(file.size - offset, 0)));
  std::fill(buffer, buffer + length, std::uint8_t{0});
  std::int64_t end = offset + length;
  // What the commit keeps is on the disk still.
  for (std::int64_t at = offset; at < std::min(end, file.keptEnd);) {
    if (open.disk < 0) {
      Result opened = next().open(file.path, OpenAccess::readOnly, false);
      if (!opened.ok()) return opened;
      open.disk = static_cast<int>(opened.value);
    }
    Result got = next().readAt(open.disk, buffer + (at - offset), static_cast<std::size_t>(std::min(end, file.keptEnd) - at), at);
    if (!got.ok()) return got;
    // The disk file may end before keptEnd. The rest then stays zero, and without this the loop
    // would not move on.
    if (got.value == 0) break;
    at += got.value;
  }
  // A write of 20 bytes at 100, read from 95 to 110, meets the range in 100 to 110: its first 10
  // bytes go to buffer + 5.
  for (const auto& [start, bytes] : file.writes) {
    std::int64_t from = std::max(start, offset);
    std::int64_t to = std::min(start + static_cast<std::int64_t>(bytes.size()), end);
    if (from < to) std::copy(bytes.begin() + (from - start), bytes.begin() + (to - start), buffer + (from - offset));
  }
  return {length, 0};
}

SystemCalls::Result HeldGameView::close(int fd) {
  auto found = open_.find(fd);
  if (found == open_.end()) return ForwardingSystemCalls::close(fd);
  if (found->second.disk >= 0) next().close(found->second.disk);
  open_.erase(found);
  return {};
}

SystemCalls::Result HeldGameView::listDirectory(const std::string& directory, std::vector<std::string>& names) {
  Result listed = ForwardingSystemCalls::listDirectory(directory, names);
  const Place* place = placeOf(directory);
  if (!listed.ok() || place == nullptr) return listed;
  for (const std::string& run : place->runDirectories) {
    for (const auto& [name, held] : held_.in(run)) {
      const std::string& entry = name;
      auto same = [&](const std::string& other) { return keyOf(other) == keyOf(entry); };
      if (held->removed) {
        // Unless the other name of the directory made it again.
        if (heldAt(directory + entry) == held) std::erase_if(names, same);
      } else if (std::none_of(names.begin(), names.end(), same)) {
        names.push_back(entry);
      }
    }
  }
  return listed;
}

SystemCalls::Result HeldGameView::modificationTime(const std::string& path) {
  const HeldFiles::Held* held = heldAt(path);
  if (held != nullptr && held->removed) return {0, ENOENT};
  // A made file is not on the disk yet, so the disk cannot be asked about it; a file that was only
  // changed is there.
  if (held != nullptr && held->made) return {};
  return ForwardingSystemCalls::modificationTime(path);
}

SystemCalls::Result HeldGameView::isSymbolicLink(const std::string& path) {
  const HeldFiles::Held* held = heldAt(path);
  if (held != nullptr && held->removed) return {0, ENOENT};
  if (held != nullptr && held->made) return {};
  return ForwardingSystemCalls::isSymbolicLink(path);
}

SystemCalls::Result HeldGameView::writeAt(int, const std::uint8_t*, std::size_t, std::int64_t) { return {0, EROFS}; }
SystemCalls::Result HeldGameView::truncate(int, std::int64_t) { return {0, EROFS}; }
SystemCalls::Result HeldGameView::remove(const std::string&) { return {0, EROFS}; }
SystemCalls::Result HeldGameView::rename(const std::string&, const std::string&) { return {0, EROFS}; }

}  // namespace zorvik::tools
