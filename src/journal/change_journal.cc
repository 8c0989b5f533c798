#include "journal/change_journal.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "platform/failure_numbers.h"
#include "platform/run_failure.h"

namespace zorvik {

namespace {

using journal::Entry;
using journal::Kind;
using journal::Place;

// Files up to this size are kept whole at their first change, so that the
// many small writes into them (cloak marks, positions, the index of a small
// outbox) need nothing more; larger ones keep only the ranges that a run
// overwrites: all the planets, the ships that changed, the end of the log.
constexpr std::int64_t kKeptWhole = 8 * 1024;
constexpr std::int64_t kCopyPiece = 64 * 1024;

void syncDirectory(FileSystem& files, const std::string& directory) {
  SystemCalls::Result synced = files.system().syncDirectory(directory);
  if (!synced.ok()) {
    throw RunFailure(failure::numberForErrno(synced.error),
                     "cannot sync the directory " + (directory.empty() ? std::string(".") : directory) + ": " +
                         files.system().describe(synced.error));
  }
}

// The directories of an undo: the game's, and the current one as the journal
// recorded it.
struct UndoPlaces {
  std::string game;
  std::optional<std::string> current;

  const std::string& of(Place place) const {
    if (place == Place::current) return *current;
    return game;
  }
};

void copyBack(FileSystem& files, const std::string& directory, const Entry& entry, File& journalFile) {
  File target = *files.openEntry(directory, entry.name, /*create=*/true);
  std::vector<std::uint8_t> piece;
  for (std::int64_t done = 0; done < entry.dataLength; done += static_cast<std::int64_t>(piece.size())) {
    piece.resize(static_cast<std::size_t>(std::min(kCopyPiece, entry.dataLength - done)));
    journalFile.read(entry.dataAt + done, piece);
    target.write(entry.offset + done, piece);
  }
  target.close();
}

void undoEntry(FileSystem& files, const UndoPlaces& places, const Entry& entry, File& journalFile) {
  const std::string& directory = places.of(entry.place);
  switch (entry.kind) {
    case Kind::currentDirectory:
      return;
    case Kind::renamed:
      files.renameIfPresent(directory, entry.newName, entry.name);
      return;
    case Kind::removed:
      files.openEntry(directory, entry.name, /*create=*/true)->close();
      return;
    case Kind::originalBytes:
      copyBack(files, directory, entry, journalFile);
      return;
    case Kind::touched:
      if (!entry.existed) {
        files.removeIfPresent(directory, entry.name);
        return;
      }
      File file = *files.openEntry(directory, entry.name, /*create=*/true);
      if (file.size() != entry.size) file.cutTo(entry.size);
      file.close();
      return;
  }
}

// Every file the entries name reaches the disk as it now is, then the
// directories that hold them.
void syncEverything(FileSystem& files, const UndoPlaces& places, const std::vector<Entry>& entries) {
  bool current = false;
  for (const Entry& entry : entries) {
    if (entry.kind != Kind::touched) continue;
    files.syncEntry(places.of(entry.place), entry.name);
    current = current || entry.place == Place::current;
  }
  syncDirectory(files, places.game);
  if (current) syncDirectory(files, *places.current);
}

// Undoes entries from the last to the first; each step is harmless to
// repeat, so an undo that was itself cut short can simply run again.
void undoAll(FileSystem& files, const UndoPlaces& places, const std::vector<Entry>& entries, File& journalFile) {
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) undoEntry(files, places, *entry, journalFile);
  syncEverything(files, places, entries);
}

void removeJournal(FileSystem& files, const std::string& gameDirectory, File& journalFile,
                   const std::function<void()>& whenRemoved = [] {}) {
  journalFile.close();
  files.removeIfPresent(gameDirectory, std::string(ChangeJournal::kName));
  whenRemoved();
  syncDirectory(files, gameDirectory);
}

}  // namespace

ChangeJournal::ChangeJournal(FileSystem& files, std::string gameDirectory, std::string currentDirectory)
    : files_(files), gameDirectory_(std::move(gameDirectory)), currentDirectory_(std::move(currentDirectory)),
      journalSize_(static_cast<std::int64_t>(journal::kHeaderSize)) {}

ChangeJournal::~ChangeJournal() = default;

Place ChangeJournal::placeOf(std::string_view directory) const {
  if (directory == gameDirectory_) return Place::game;
  if (directory == currentDirectory_) return Place::current;
  throw std::logic_error("a change outside the game and current directories: " + std::string(directory));
}

const std::string& ChangeJournal::directoryOf(Place place) const {
  return place == Place::game ? gameDirectory_ : currentDirectory_;
}

bool ChangeJournal::Original::covers(std::int64_t from, std::int64_t to) const {
  to = std::min(to, size);
  if (!existed || from >= to) return true;
  for (const auto& [start, end] : kept) {
    if (start <= from && to <= end) return true;
    if (start > from) break;
  }
  return false;
}

ChangeJournal::Original* ChangeJournal::touched(Place place, std::string_view entry) {
  auto& files = originals_[static_cast<std::size_t>(place)];
  auto found = files.find(entry);
  return found == files.end() ? nullptr : &found->second;
}

ChangeJournal::Original& ChangeJournal::original(const Key& key, File* open) {
  if (Original* known = touched(key.first, key.second)) return *known;

  std::optional<File> opened;
  if (open == nullptr && (opened = files_.openEntry(directoryOf(key.first), key.second, /*create=*/false))) {
    open = &*opened;
  }
  Original first;
  if (open != nullptr) first = {true, open->size(), {}};
  Entry touchedEntry;
  touchedEntry.kind = Kind::touched;
  touchedEntry.place = key.first;
  touchedEntry.name = key.second;
  touchedEntry.existed = first.existed;
  touchedEntry.size = first.size;
  stage(touchedEntry);
  Original& kept = originals_[static_cast<std::size_t>(key.first)].emplace(key.second, first).first->second;
  if (open != nullptr && first.size <= kKeptWhole) keep(key, kept, 0, first.size, *open);
  if (opened) opened->close();
  return kept;
}

void ChangeJournal::keep(const Key& key, Original& file, std::int64_t from, std::int64_t to, File& read) {
  if (file.covers(from, to)) return;
  to = std::min(to, file.size);
  // The gaps of [from, to) between the ranges already kept.
  std::vector<std::pair<std::int64_t, std::int64_t>> gaps;
  std::int64_t at = from;
  for (const auto& [start, end] : file.kept) {
    if (end <= at) continue;
    if (start >= to) break;
    if (start > at) gaps.emplace_back(at, start);
    at = std::max(at, end);
  }
  if (at < to) gaps.emplace_back(at, to);

  for (const auto& [start, end] : gaps) {
    Entry entry;
    entry.kind = Kind::originalBytes;
    entry.place = key.first;
    entry.name = key.second;
    entry.offset = start;
    // A named copy: clang before 16 cannot capture a structured binding.
    std::int64_t readFrom = start;
    stage(entry, static_cast<std::size_t>(end - start), [&](std::span<std::uint8_t> room) { read.read(readFrom, room); });
    file.kept.emplace_back(start, end);
  }
  // In order, and touching ranges joined, so that one range answers covers().
  std::sort(file.kept.begin(), file.kept.end());
  std::vector<std::pair<std::int64_t, std::int64_t>> joined;
  for (const auto& range : file.kept) {
    if (!joined.empty() && joined.back().second >= range.first) {
      joined.back().second = std::max(joined.back().second, range.second);
    } else {
      joined.push_back(range);
    }
  }
  file.kept = std::move(joined);
}

void ChangeJournal::stage(Entry entry, std::size_t dataLength, const std::function<void(std::span<std::uint8_t>)>& fill) {
  if (entry.place == Place::current && !recordedCurrentDirectory_) {
    // The next run may start elsewhere: it needs the absolute path.
    Entry where;
    where.kind = Kind::currentDirectory;
    SystemCalls::Result found = files_.system().currentDirectory(where.name);
    if (!found.ok()) {
      throw RunFailure(failure::numberForErrno(found.error),
                       "cannot keep the original of HULLSPEC.DAT in the current directory: " +
                           files_.system().describe(found.error));
    }
    recordedCurrentDirectory_ = true;
    stage(where);
  }
  entry.dataLength = static_cast<std::int64_t>(dataLength);
  entry.dataAt = journalSize_ + static_cast<std::int64_t>(pending_.size()) + journal::dataOffsetInEntry(entry);
  journal::appendEntry(pending_, entry, dataLength, fill);
  pendingEntries_.push_back(std::move(entry));
}

// What the change about to be made needs goes to the disk, in one sync.
void ChangeJournal::flush() {
  if (pendingEntries_.empty()) return;
  std::int64_t newSize = journalSize_ + static_cast<std::int64_t>(pending_.size());
  if (!journal_) {
    create(newSize);
  } else {
    journal_->write(journalSize_, pending_);
    journal_->write(0, journal::encodeHeader(newSize));
    journal_->sync();
  }
  journalSize_ = newSize;
  for (Entry& entry : pendingEntries_) entries_.push_back(std::move(entry));
  pendingEntries_.clear();
  pending_.clear();
}

void ChangeJournal::create(std::int64_t size) {
  std::string temporary(kTemporaryName);
  creating_ = true;
  File file = *files_.openEntry(gameDirectory_, temporary, /*create=*/true);
  if (file.size() > 0) file.cutTo(0);  // left by a run that died while it wrote it
  std::vector<std::uint8_t> bytes = journal::encodeHeader(size);
  bytes.insert(bytes.end(), pending_.begin(), pending_.end());
  file.write(0, bytes);
  file.sync();
  file.close();
  std::string name(kName);
  files_.rename(gameDirectory_, temporary, name);
  named_ = true;
  journal_ = files_.openEntry(gameDirectory_, name, /*create=*/false);
  if (!journal_) {
    throw RunFailure(failure::kPathNotFound, "cannot open " + gameDirectory_ + name + ": it vanished");
  }
  syncDirectory(files_, gameDirectory_);
}

void ChangeJournal::beforeWrite(File& file, std::int64_t offset, std::size_t length) {
  // A write that the file's rights refuse changes nothing.
  if (file.access() == OpenAccess::readOnly || length == 0) return;
  std::int64_t end = offset + static_cast<std::int64_t>(length);
  // Most writes go to a file already kept as far as they reach, or behind
  // its original end: nothing to do.
  auto known = bySlot_.find(file.slot());
  if (known != bySlot_.end() && known->second->covers(offset, end)) return;
  Key key{placeOf(file.directory()), std::string(file.name())};
  Original& first = original(key, &file);
  bySlot_[file.slot()] = &first;
  keep(key, first, offset, end, file);
  flush();
}

void ChangeJournal::beforeCut(File& file, std::int64_t size) {
  if (file.access() == OpenAccess::readOnly) return;
  Key key{placeOf(file.directory()), std::string(file.name())};
  keep(key, original(key, &file), size, file.size(), file);
  flush();
}

void ChangeJournal::beforeCreate(const std::string& directory, const std::string& entry) {
  Place place = placeOf(directory);
  if (touched(place, entry) != nullptr) return;
  Entry touched;
  touched.kind = Kind::touched;
  touched.place = place;
  touched.name = entry;
  stage(touched);
  originals_[static_cast<std::size_t>(place)].emplace(entry, Original{});
  flush();
}

void ChangeJournal::beforeRemove(const std::string& directory, const std::string& entry) {
  Place place = placeOf(directory);
  std::optional<File> file = files_.openEntry(directory, entry, /*create=*/false);
  if (!file) return;  // nothing to remove, nothing to undo
  Key key{place, entry};
  Original& first = original(key, &*file);
  keep(key, first, 0, first.size, *file);
  file->close();
  Entry removed;
  removed.kind = Kind::removed;
  removed.place = place;
  removed.name = entry;
  stage(removed);
  flush();
}

void ChangeJournal::beforeRename(const std::string& directory, const std::string& fromEntry,
                                 const std::string& toEntry) {
  Place place = placeOf(directory);
  original({place, fromEntry}, nullptr);
  // A target that is there is replaced: it is kept as if removed.
  beforeRemove(directory, toEntry);
  Entry renamed;
  renamed.kind = Kind::renamed;
  renamed.place = place;
  renamed.name = fromEntry;
  renamed.newName = toEntry;
  stage(renamed);
  flush();
}

void ChangeJournal::syncFiles() {
  UndoPlaces places{gameDirectory_, currentDirectory_};
  syncEverything(files_, places, entries_);
}

void ChangeJournal::commit() {
  if (!journal_) return;
  syncFiles();
  removeJournal(files_, gameDirectory_, *journal_, [this] {
    committed_ = true;
    creating_ = named_ = false;
  });
  journal_.reset();
  entries_.clear();
  for (auto& files : originals_) files.clear();
  bySlot_.clear();
  creating_ = named_ = false;
}

void ChangeJournal::undo() {
  if (!journal_) {
    // Cut off while it was made: nothing was changed yet.
    std::string_view name = named_ ? kName : kTemporaryName;
    if (creating_) files_.removeIfPresent(gameDirectory_, std::string(name));
    creating_ = named_ = false;
    return;
  }
  UndoPlaces places{gameDirectory_, currentDirectory_};
  // The run changed the files through a file system of its own, so what this
  // one remembers of them (their sizes, from a recovery at start-up) is out of
  // date: the undo asks the files themselves.
  FileSystem asTheyAre(files_.system());
  undoAll(asTheyAre, places, entries_, *journal_);
  removeJournal(files_, gameDirectory_, *journal_);
  journal_.reset();
  entries_.clear();
  for (auto& files : originals_) files.clear();
  bySlot_.clear();
  creating_ = named_ = false;
}

bool undoInterruptedTurn(FileSystem& files, const std::string& gameDirectory) {
  std::optional<File> journalFile = files.openEntry(gameDirectory, std::string(ChangeJournal::kName), false);
  if (!journalFile) return false;
  journal::Contents contents = journal::readJournal(*journalFile);

  // Entries in the current directory count only behind the path they need.
  UndoPlaces places{gameDirectory, std::nullopt};
  std::vector<Entry> entries;
  for (Entry& entry : contents.entries) {
    if (entry.kind == Kind::currentDirectory && !places.current) places.current = entry.name;
    if (entry.place == Place::current && !places.current) break;
    entries.push_back(std::move(entry));
  }
  undoAll(files, places, entries, *journalFile);
  removeJournal(files, gameDirectory, *journalFile);
  return true;
}

}  // namespace zorvik
