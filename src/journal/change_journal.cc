#include "journal/change_journal.h"

#include <algorithm>
#include <stdexcept>

#include "journal/journal_undo.h"
#include "platform/byte_text.h"
#include "platform/failure_numbers.h"
#include "platform/platform_conventions.h"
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
// Bytes are kept, and staged entries written, in pieces of this size: a
// large file that is replaced is never held whole.
constexpr std::int64_t kCopyPiece = 64 * 1024;

}  // namespace

ChangeJournal::ChangeJournal(FileSystem& files, SystemCalls& system)
    : files_(files), system_(system), journalSize_(static_cast<std::int64_t>(journal::kHeaderSize)) {}

ChangeJournal::~ChangeJournal() = default;

void ChangeJournal::begin(std::string gameDirectory, std::string currentDirectory) {
  gameDirectory_ = std::move(gameDirectory);
  currentDirectory_ = std::move(currentDirectory);
  begun_ = true;
}

Place ChangeJournal::placeOf(std::string_view directory) const {
  if (!begun_) throw std::logic_error("a change before the journal knows the game directory");
  if (stage_ == JournalStage::committed || stage_ == JournalStage::undone) {
    throw std::logic_error("a change after the journal was closed: " + std::string(directory));
  }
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

std::string ChangeJournal::folded(std::string_view name) {
  return kNativePaths.capitals ? asciiUppered(name) : std::string(name);
}

ChangeJournal::Original* ChangeJournal::touched(Place place, std::string_view entry) {
  auto& files = originals_[static_cast<std::size_t>(place)];
  auto found = files.find(folded(entry));
  return found == files.end() ? nullptr : &found->second;
}

ChangeJournal::Key ChangeJournal::keyOf(Place place, std::string_view entry) {
  const Original* known = touched(place, entry);
  return {place, known != nullptr ? known->name : std::string(entry)};
}

ChangeJournal::Original& ChangeJournal::original(const Key& key, File* open) {
  if (Original* known = touched(key.first, key.second)) return *known;

  // What the journal cannot put back, the turn does not change.
  if (files_.isSymbolicLink(directoryOf(key.first), key.second)) {
    throw RunFailure(failure::kAccessDenied, "cannot change " + directoryOf(key.first) + key.second +
                                                 ": it is a symbolic link, which the turn could not put back");
  }
  std::optional<File> opened;
  if (open == nullptr && (opened = files_.openEntry(directoryOf(key.first), key.second, /*create=*/false))) {
    open = &*opened;
  }
  Original first;
  first.name = key.second;
  FileTimes times;
  if (open != nullptr) {
    first.existed = true;
    first.size = first.sizeNow = open->size();
    // The journal hears of a file before the run first changes it.
    times = open->timesAtFirstOpen();
  }
  Entry touchedEntry;
  touchedEntry.kind = Kind::touched;
  touchedEntry.place = key.first;
  touchedEntry.name = key.second;
  touchedEntry.existed = first.existed;
  touchedEntry.size = first.size;
  touchedEntry.modified = times.modified;
  touchedEntry.accessed = times.accessed;
  stage(touchedEntry);
  Original& kept = originals_[static_cast<std::size_t>(key.first)].emplace(folded(key.second), first).first->second;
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
    for (std::int64_t piece = start; piece < end; piece += kCopyPiece) {
      Entry entry;
      entry.kind = Kind::originalBytes;
      entry.place = key.first;
      entry.name = key.second;
      entry.offset = piece;
      std::int64_t length = std::min(kCopyPiece, end - piece);
      stage(entry, static_cast<std::size_t>(length), [&](std::span<std::uint8_t> room) { read.read(piece, room); });
    }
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

void ChangeJournal::noteWriting(const Key& key, Original& file) {
  Entry writing;
  writing.kind = Kind::writing;
  writing.place = key.first;
  writing.name = key.second;
  stage(writing);
  file.writing = true;
}

void ChangeJournal::settleAll() {
  ++settles_;
  for (std::size_t place = 0; place < originals_.size(); ++place) {
    for (auto& [key, file] : originals_[place]) {
      if (!file.writing) continue;
      file.settledWith = settles_;
      Entry settled;
      settled.kind = Kind::settled;
      settled.place = static_cast<Place>(place);
      settled.name = file.name;
      settled.size = file.sizeNow;
      stage(settled);
      file.writing = false;
    }
  }
}

void ChangeJournal::stage(Entry entry, std::size_t dataLength, const std::function<void(std::span<std::uint8_t>)>& fill) {
  if (entry.place == Place::current && !recordedCurrentDirectory_) {
    // The next run may start elsewhere: it needs the absolute path.
    Entry where;
    where.kind = Kind::currentDirectory;
    where.name = files_.currentDirectory();
    recordedCurrentDirectory_ = true;
    stage(where);
  }
  entry.dataLength = static_cast<std::int64_t>(dataLength);
  // The writer holds itself to the reader's rule: what it refuses here the
  // next run would refuse to undo.
  if (std::string problem = rule_.accept(entry); !problem.empty()) {
    throw std::logic_error("the journal refuses its own entry: " + problem);
  }
  entry.dataAt = journalSize_ + static_cast<std::int64_t>(pending_.size()) + journal::dataOffsetInEntry(entry);
  std::size_t before = pending_.size();
  try {
    journal::appendEntry(pending_, entry, dataLength, fill);
  } catch (...) {
    // A failed read of the bytes to keep leaves no half entry behind, which
    // would hide whatever is appended after it (an undo's mark).
    pending_.resize(before);
    throw;
  }
  pendingEntries_.push_back(std::move(entry));
  if (static_cast<std::int64_t>(pending_.size()) >= kCopyPiece) writeStaged();
}

void ChangeJournal::writeStaged() {
  if (stage_ == JournalStage::clean) create();
  unsynced_ = true;
  journal_->write(journalSize_, pending_);
  journalSize_ += static_cast<std::int64_t>(pending_.size());
  entriesWritten_ += static_cast<std::uint32_t>(pendingEntries_.size());
  for (Entry& entry : pendingEntries_) entries_.push_back(std::move(entry));
  pendingEntries_.clear();
  pending_.clear();
}

void ChangeJournal::create() {
  std::string temporary(kTemporaryName);
  stage_ = JournalStage::creating;
  journal_ = *files_.openEntry(gameDirectory_, temporary, /*create=*/true);
  if (journal_->size() > 0) journal_->cutTo(0);  // left by a run that died while it wrote it
}

// What the change about to be made needs goes to the disk. The header
// counts what is synced: written after the entries' sync, it reaches the
// disk with the next one; until then a recovery reads the entries as whole
// ones past the count, which they are.
void ChangeJournal::flush() {
  // Entries written ahead of their batch (a large batch goes out in pieces)
  // still need the sync, and a first batch its name.
  if (pendingEntries_.empty() && !unsynced_ && stage_ != JournalStage::creating) return;
  if (stage_ == JournalStage::open) {
    writeStaged();
    journal_->sync();
    unsynced_ = false;
    ++batch_;
    journal::Header header{batch_, entriesWritten_, journalSize_};
    journal_->write(journal::headerSlotAt(batch_), journal::encodeHeaderSlot(header));
    return;
  }
  // The first batch: header and entries in one write, unless large kept
  // bytes went ahead of it.
  if (stage_ == JournalStage::clean) create();
  ++batch_;
  journal::Header header{batch_, entriesWritten_ + static_cast<std::uint32_t>(pendingEntries_.size()),
                         journalSize_ + static_cast<std::int64_t>(pending_.size())};
  std::vector<std::uint8_t> head = journal::emptyJournal();
  auto slot = journal::encodeHeaderSlot(header);
  std::copy(slot.begin(), slot.end(), head.begin() + journal::headerSlotAt(batch_));
  bool nothingWritten = journalSize_ == static_cast<std::int64_t>(journal::kHeaderSize);
  if (nothingWritten) {
    pending_.insert(pending_.begin(), head.begin(), head.end());
    journalSize_ = 0;
  }
  writeStaged();
  if (!nothingWritten) journal_->write(0, head);
  journal_->sync();
  unsynced_ = false;
  // Complete under its temporary name: once named, it is found.
  files_.rename(gameDirectory_, std::string(kTemporaryName), std::string(kName));
  stage_ = JournalStage::open;
  files_.syncDirectory(gameDirectory_);
}

void ChangeJournal::keepRemoved(Place place, const std::string& entry, File& file) {
  Key key = keyOf(place, entry);
  Original& first = original(key, &file);
  keep(key, first, 0, first.size, file);
  Entry removed;
  removed.kind = Kind::removed;
  removed.place = place;
  removed.name = key.second;
  stage(removed);
}

void ChangeJournal::beforeCommit(std::span<const PlannedChange> changes, std::span<const PlannedEntryChange> entries) {
  settleAll();
  // Removals and renames first, as the commit makes them: a file made again
  // under a removed name is then known as the one removed.
  for (const PlannedEntryChange& change : entries) {
    Place place = placeOf(change.directory);
    if (change.kind == PlannedEntryChange::Kind::remove) {
      keepRemoved(place, change.entry, *change.file);
      continue;
    }
    Key from = keyOf(place, change.entry);
    original(from, change.file);
    // A target that is there is replaced: it is kept as if removed.
    if (change.replaced != nullptr) keepRemoved(place, change.newEntry, *change.replaced);
    Entry renamed;
    renamed.kind = Kind::renamed;
    renamed.place = place;
    renamed.name = from.second;
    renamed.newName = keyOf(place, change.newEntry).second;
    stage(renamed);
  }
  for (const PlannedChange& change : changes) {
    File& file = *change.file;
    // Its first write fails on its rights, before anything changes.
    if (file.access() == OpenAccess::readOnly) continue;
    Key key = keyOf(placeOf(file.directory()), file.name());
    Original& first = change.creates ? made(key) : original(key, &file);
    bySlot_[file.slot()] = &first;
    if (!change.creates && change.keptEnd < file.size()) keep(key, first, change.keptEnd, file.size(), file);
    for (const auto& [offset, bytes] : change.writes) {
      auto length = static_cast<std::int64_t>(bytes.size());
      keep(key, first, offset, offset + length, file);
      Entry written;
      written.kind = Kind::written;
      written.place = key.first;
      written.name = key.second;
      written.offset = offset;
      written.size = length;
      std::vector<std::uint8_t> sums = journal::pieceChecksums(offset, bytes);
      stage(written, sums.size(), [&](std::span<std::uint8_t> room) { std::copy(sums.begin(), sums.end(), room.begin()); });
    }
    Entry settled;
    settled.kind = Kind::settled;
    settled.place = key.first;
    settled.name = key.second;
    settled.size = change.finalSize;
    stage(settled);
    first.writing = false;
    first.planned = true;
    first.sizeNow = change.finalSize;
  }
  flush();
}

void ChangeJournal::beforeWrite(File& file, std::int64_t offset, std::size_t length) {
  // A write that the file's rights refuse changes nothing.
  if (file.access() == OpenAccess::readOnly || length == 0) return;
  std::int64_t end = offset + static_cast<std::int64_t>(length);
  // Most writes go to a file already kept as far as they reach, or behind
  // its original end: no batch.
  auto known = bySlot_.find(file.slot());
  if (known != bySlot_.end() && known->second->planned) return;
  if (known == bySlot_.end()) {
    // A file the commit created has a descriptor of its own.
    if (Original* first = touched(placeOf(file.directory()), file.name()); first != nullptr && first->planned) {
      bySlot_[file.slot()] = first;
      return;
    }
  }
  if (known != bySlot_.end() && known->second->covers(offset, end)) {
    Original& first = *known->second;
    first.sizeNow = std::max(first.sizeNow, end);
    if (first.writing) return;
    // Synced like any batch: were the note lost in a power cut while the
    // write it announces survived, a recovery would take that write for
    // another program's. Files that were settled together (such as the
    // outbox's two) are mostly written together again: one batch announces
    // them all.
    noteWriting({placeOf(file.directory()), first.name}, first);
    for (std::size_t place = 0; place < originals_.size(); ++place) {
      for (auto& [key, other] : originals_[place]) {
        if (!other.writing && other.settledWith == first.settledWith) {
          noteWriting({static_cast<Place>(place), other.name}, other);
        }
      }
    }
    flush();
    return;
  }
  Key key = keyOf(placeOf(file.directory()), file.name());
  settleAll();
  Original& first = original(key, &file);
  bySlot_[file.slot()] = &first;
  keep(key, first, offset, end, file);
  noteWriting(key, first);
  first.sizeNow = std::max(first.sizeNow, end);
  flush();
}

void ChangeJournal::beforeCut(File& file, std::int64_t size) {
  if (file.access() == OpenAccess::readOnly) return;
  if (auto known = bySlot_.find(file.slot()); known != bySlot_.end() && known->second->planned) return;
  Key key = keyOf(placeOf(file.directory()), file.name());
  settleAll();
  Original& first = original(key, &file);
  bySlot_[file.slot()] = &first;
  keep(key, first, size, file.size(), file);
  noteWriting(key, first);
  first.sizeNow = size;
  flush();
}

ChangeJournal::Original& ChangeJournal::made(const Key& key) {
  if (Original* known = touched(key.first, key.second)) {
    // Made again after the run removed it: empty until its writes.
    Entry empty;
    empty.kind = Kind::settled;
    empty.place = key.first;
    empty.name = known->name;
    stage(empty);
    return *known;
  }
  Entry created;
  created.kind = Kind::touched;
  created.place = key.first;
  created.name = key.second;
  stage(created);
  Original fresh;
  fresh.name = key.second;
  return originals_[static_cast<std::size_t>(key.first)].emplace(folded(key.second), fresh).first->second;
}

void ChangeJournal::beforeCreate(const std::string& directory, const std::string& entry) {
  Place place = placeOf(directory);
  if (const Original* known = touched(place, entry); known != nullptr && known->planned) return;
  if (const Original* known = touched(place, entry)) {
    // Made again after the run removed it (an empty HULLSPEC.DAT in place of
    // a short one): a recovery must expect the empty file there.
    settleAll();
    Entry empty;
    empty.kind = Kind::settled;
    empty.place = place;
    empty.name = known->name;
    stage(empty);
    flush();
    return;
  }
  settleAll();
  Entry created;
  created.kind = Kind::touched;
  created.place = place;
  created.name = entry;
  stage(created);
  // Made empty: until the commit writes it, a recovery expects nothing else
  // in it, and takes anything else for another program's.
  Entry empty;
  empty.kind = Kind::settled;
  empty.place = place;
  empty.name = entry;
  stage(empty);
  Original made;
  made.name = entry;
  originals_[static_cast<std::size_t>(place)].emplace(folded(entry), made);
  flush();
}

void ChangeJournal::beforeRemove(const std::string& directory, const std::string& entry) {
  Place place = placeOf(directory);
  std::optional<File> file = files_.openEntry(directory, entry, /*create=*/false);
  if (!file) return;  // nothing to remove, nothing to undo
  settleAll();
  Key key = keyOf(place, entry);
  Original& first = original(key, &*file);
  keep(key, first, 0, first.size, *file);
  file->close();
  Entry removed;
  removed.kind = Kind::removed;
  removed.place = place;
  removed.name = key.second;
  stage(removed);
  flush();
}

void ChangeJournal::beforeRename(const std::string& directory, const std::string& fromEntry,
                                 const std::string& toEntry) {
  Place place = placeOf(directory);
  settleAll();
  Key from = keyOf(place, fromEntry);
  original(from, nullptr);
  // A target that is there is replaced: it is kept as if removed.
  beforeRemove(directory, toEntry);
  Entry renamed;
  renamed.kind = Kind::renamed;
  renamed.place = place;
  renamed.name = from.second;
  renamed.newName = keyOf(place, toEntry).second;
  stage(renamed);
  flush();
}

std::string ChangeJournal::commit() {
  if (stage_ == JournalStage::clean) {
    stage_ = JournalStage::committed;
    return {};
  }
  if (stage_ != JournalStage::open) throw std::logic_error("a commit of a journal that is not open");
  // What the commit wrote it has synced; the rest (removed, renamed and
  // created files) and the directories whose names changed are synced here.
  // The game directory's sync after the removal below keeps that removal.
  journal::syncEntries(
      files_, {gameDirectory_, currentDirectory_}, entries_,
      [this](const Entry& entry) {
        const Original* file = touched(entry.place, entry.name);
        return file != nullptr && file->planned;
      },
      journal::DirectorySyncs::whereNamesChanged);
  // The descriptor stays open until the journal is gone: should the removal
  // fail, the undo still reads it.
  files_.removeIfPresent(gameDirectory_, std::string(kName));
  stage_ = JournalStage::committed;
  std::string warning;
  try {
    files_.syncDirectory(gameDirectory_);
  } catch (const RunFailure& failure) {
    warning = std::string("syncing the directory failed: ") + failure.what();
  }
  forget();
  return warning;
}

std::vector<std::string> ChangeJournal::undo() {
  if (stage_ == JournalStage::creating) {
    // Cut off while it was made: nothing was changed yet.
    files_.removeIfPresent(gameDirectory_, std::string(kTemporaryName));
    stage_ = JournalStage::undone;
    forget();
    return {};
  }
  if (stage_ != JournalStage::open) return {};
  // Marked first, so that a recovery after this undo is cut off does not take
  // its writes for another program's. Without the mark the undo still runs.
  try {
    Entry undoing;
    undoing.kind = Kind::undoing;
    stage(undoing);
    writeStaged();
    journal_->sync();
  } catch (const RunFailure&) {
  }
  // The run changed the files through a file system of its own, so what
  // this one remembers of them (their sizes) is out of date: the undo asks
  // the files themselves.
  FileSystem asTheyAre(system_);
  std::vector<std::string> timesNotPutBack =
      journal::undoEntries(asTheyAre, {gameDirectory_, currentDirectory_}, entries_, *journal_);
  files_.removeIfPresent(gameDirectory_, std::string(kName));
  stage_ = JournalStage::undone;
  forget();
  files_.syncDirectory(gameDirectory_);
  return timesNotPutBack;
}

void ChangeJournal::forget() {
  if (journal_) {
    // The journal is gone from the directory: a late error of its
    // descriptor changes nothing.
    try {
      journal_->close();
    } catch (const RunFailure&) {
    }
    journal_.reset();
  }
  entries_.clear();
  pendingEntries_.clear();
  pending_.clear();
  for (auto& files : originals_) files.clear();
  bySlot_.clear();
}

}  // namespace zorvik
