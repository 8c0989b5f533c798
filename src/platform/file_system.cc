#include "platform/file_system.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <utility>

#include "platform/failure_numbers.h"
#include "platform/file_image.h"
#include "platform/run_failure.h"

namespace zorvik {

namespace {

// A read-only file system refuses the same way a read-only file does: the
// file can still be read, and the run fails only where it writes.
bool refusedForRights(int error) { return error == EACCES || error == EPERM || error == EROFS; }

}  // namespace

FileSystem::FileSystem(SystemCalls& system, ChangeObserver* observer, Writes writes)
    : system_(system), observer_(observer), writes_(writes) {}

FileSystem::~FileSystem() { releaseImages(); }

void FileSystem::commitImages() {
  if (writes_ == Writes::neverCommitted) throw std::logic_error("a commit of a turn run without its commit");
  std::vector<PlannedChange> changes;
  for (const auto& image : images_) {
    if (image->changed()) changes.push_back(image->plan());
  }
  std::vector<PlannedEntryChange> entries;
  for (const PlannedEntry& planned : plannedEntries_) entries.push_back(planned.change);
  if (observer_ != nullptr && (!changes.empty() || !entries.empty())) observer_->beforeCommit(changes, entries);
  // The entries first: a file that the run made again under a name it
  // removed is created once the old one is gone.
  makePlannedEntries();
  // In the order of first use, each file on the disk before the next is
  // written: a file used first is written first (the outbox's texts before
  // the index that points at them).
  for (const auto& image : images_) {
    if (image->toCreate()) create(*image);
    image->commit();
  }
  for (auto& [path, known] : directories_) {
    for (auto& [entry, slot] : known.slots) {
      slot.image = nullptr;
      if (slot.pending != FileSlot::Pending::none) {
        slot.pending = FileSlot::Pending::none;
        slot.size = -1;
      }
    }
  }
  std::vector<std::unique_ptr<FileImage>> closing = std::move(images_);
  images_.clear();
  for (const auto& image : closing) image->close();
}

void FileSystem::releaseImages() noexcept {
  for (auto& [path, known] : directories_) {
    for (auto& [entry, slot] : known.slots) {
      slot.image = nullptr;
      slot.size = -1;
      slot.pending = FileSlot::Pending::none;
    }
  }
  for (const auto& image : images_) image->release();
  images_.clear();
  forgetPlannedEntries();
}

void FileSystem::makePlannedEntries() {
  for (PlannedEntry& planned : plannedEntries_) {
    const PlannedEntryChange& change = planned.change;
    // Closed first: Windows removes and renames no file that is held open.
    planned.file->close();
    if (planned.replaced) planned.replaced->close();
    std::string path = change.directory + change.entry;
    if (change.kind == PlannedEntryChange::Kind::remove) {
      SystemCalls::Result removed = system_.remove(path);
      if (!removed.ok() && removed.error != ENOENT) {
        throw RunFailure(failure::numberForErrno(removed.error), "cannot delete " + path + ": " +
                                                                      system_.describe(removed.error));
      }
      continue;
    }
    std::string target = change.directory + change.newEntry;
    SystemCalls::Result renamed = system_.rename(path, target);
    if (!renamed.ok()) {
      throw RunFailure(failure::numberForErrno(renamed.error),
                       "cannot rename " + path + " to " + target + ": " + system_.describe(renamed.error));
    }
  }
  plannedEntries_.clear();
}

void FileSystem::forgetPlannedEntries() noexcept {
  for (PlannedEntry& planned : plannedEntries_) {
    planned.file->release();
    if (planned.replaced) planned.replaced->release();
  }
  plannedEntries_.clear();
}

std::unique_ptr<FileImage> FileSystem::holdForCommit(Directory& known, const std::string& directory,
                                                     const std::string& entry) {
  FileSlot& slot = slotOf(known, directory, entry);
  if (slot.image != nullptr) {
    FileImage* image = std::exchange(slot.image, nullptr);
    auto held = std::find_if(images_.begin(), images_.end(), [&](const auto& kept) { return kept.get() == image; });
    std::unique_ptr<FileImage> owned = std::move(*held);
    images_.erase(held);
    if (!owned->toCreate()) return owned;
    owned->release();  // made by this run, not yet on the disk: gone without a trace
    return nullptr;
  }
  if (slot.pending != FileSlot::Pending::none) return nullptr;
  std::optional<File> file = openOnDisk(slot, Create::no);
  if (!file) return nullptr;
  return std::make_unique<FileImage>(std::move(*file));
}

bool FileSystem::planRemoval(const std::string& directory, const std::string& entry) {
  Directory& known = directoryOf(directory);
  FileSlot& slot = slotOf(known, directory, entry);
  if (slot.pending == FileSlot::Pending::renamedHere) {
    throw std::logic_error("a removal of " + slot.path + ", which the turn renames a file to");
  }
  bool onlyMade = slot.image != nullptr && slot.image->toCreate();
  std::unique_ptr<FileImage> file = holdForCommit(known, directory, entry);
  if (!file) {
    if (onlyMade) noteRemoved(directory, entry);
    return onlyMade;
  }
  PlannedEntry planned;
  planned.file = std::move(file);
  planned.change = {PlannedEntryChange::Kind::remove, directory, entry, {}, &planned.file->disk(), nullptr};
  plannedEntries_.push_back(std::move(planned));
  slot.pending = FileSlot::Pending::removed;
  noteRemoved(directory, entry);
  return true;
}

void FileSystem::planRename(const std::string& directory, const std::string& fromEntry, const std::string& toEntry) {
  Directory& known = directoryOf(directory);
  FileSlot& from = slotOf(known, directory, fromEntry);
  FileSlot& to = slotOf(known, directory, toEntry);
  // What the run wrote to it would have to reach the disk first: no rule
  // renames such a file.
  if ((from.image != nullptr && from.image->changed()) || from.pending == FileSlot::Pending::renamedHere ||
      to.pending == FileSlot::Pending::renamedHere) {
    throw std::logic_error("a rename of " + from.path + " that the turn cannot hold to its commit");
  }
  std::unique_ptr<FileImage> file = holdForCommit(known, directory, fromEntry);
  if (!file) {
    throw RunFailure(failure::numberForErrno(ENOENT), "cannot rename " + directory + fromEntry + " to " + directory +
                                                          toEntry + ": " + system_.describe(ENOENT));
  }
  PlannedEntry planned;
  planned.file = std::move(file);
  // A file there is replaced; one the run only made is gone without a trace.
  planned.replaced = holdForCommit(known, directory, toEntry);
  planned.change = {PlannedEntryChange::Kind::rename, directory, fromEntry, toEntry, &planned.file->disk(),
                    planned.replaced ? &planned.replaced->disk() : nullptr};
  plannedEntries_.push_back(std::move(planned));
  from.pending = FileSlot::Pending::removed;
  to.pending = FileSlot::Pending::renamedHere;
  noteRemoved(directory, fromEntry);
  noteRemoved(directory, toEntry);
  noteCreated(directory, toEntry);
}

FileSystem::HeldChanges FileSystem::heldChanges() {
  HeldChanges held;
  for (const auto& image : images_) {
    if (image->changed()) held.files.push_back(image->plan());
  }
  for (auto& [path, known] : directories_) {
    for (auto& [entry, slot] : known.slots) {
      if (slot.image == nullptr && removed_.contains(slot.path)) held.removed.emplace_back(path, entry);
    }
  }
  return held;
}

void FileSystem::create(FileImage& image) {
  std::string directory(image.disk().directory());
  std::string entry(image.disk().name());
  if (observer_ != nullptr) observer_->beforeCreate(directory, entry);
  FileSlot& slot = slotOf(directoryOf(directory), directory, entry);
  slot.size = -1;
  image.created(*openOnDisk(slot, Create::yes));
}

bool FileSystem::settleImage(const std::string& directory, const std::string& entry, Pending pending) {
  Directory& known = directoryOf(directory);
  auto slot = known.slots.find(entry);
  if (slot == known.slots.end() || slot->second.image == nullptr) return false;
  bool wasMissing = slot->second.image->toCreate();
  if (pending == Pending::keep && wasMissing) create(*slot->second.image);
  FileImage* image = std::exchange(slot->second.image, nullptr);
  auto held = std::find_if(images_.begin(), images_.end(), [&](const auto& kept) { return kept.get() == image; });
  std::unique_ptr<FileImage> owned = std::move(*held);
  images_.erase(held);
  if (pending == Pending::keep) {
    owned->commit();
    owned->close();
  } else {
    owned->release();
  }
  return wasMissing && pending == Pending::drop;
}

FileSystem::Directory& FileSystem::directoryOf(const std::string& directory) {
  if (lastDirectory_ == nullptr || lastDirectory_->first != directory) {
    lastDirectory_ = &*directories_.try_emplace(directory).first;
  }
  return lastDirectory_->second;
}

FileSlot& FileSystem::slotOf(Directory& known, const std::string& directory, const std::string& entry) {
  auto found = known.slots.find(entry);
  if (found != known.slots.end()) return found->second;
  FileSlot slot{directory + entry, directory.size(), -1, {}, nullptr, FileSlot::Pending::none};
  return known.slots.emplace(entry, std::move(slot)).first->second;
}

std::optional<File> FileSystem::openSlot(FileSlot& slot, Create create) {
  if (slot.image != nullptr) return File(*slot.image);
  if (removed_.contains(slot.path)) return std::nullopt;
  if (slot.pending == FileSlot::Pending::removed && create == Create::no) return std::nullopt;
  if (slot.pending != FileSlot::Pending::none) {
    throw std::logic_error("an open of " + slot.path + ", which the turn removes or renames a file to at its commit");
  }
  std::optional<File> file = openOnDisk(slot, create);
  if (!file || writes_ == Writes::direct) return file;
  images_.push_back(std::make_unique<FileImage>(std::move(*file)));
  slot.image = images_.back().get();
  return File(*slot.image);
}

std::optional<File> FileSystem::openOnDisk(FileSlot& slot, Create create) {
  const std::string& path = slot.path;
  SystemCalls::Result opened;
  OpenAccess granted = OpenAccess::readWrite;
  int refusal = 0;
  for (OpenAccess access : {OpenAccess::readWrite, OpenAccess::writeOnly, OpenAccess::readOnly}) {
    granted = access;
    opened = system_.open(path, access, create == Create::yes);
    if (opened.ok() || !refusedForRights(opened.error)) break;
    if (refusal == 0) refusal = opened.error;
  }
  if (!opened.ok()) {
    slot.size = -1;
    if (create == Create::no && opened.error == ENOENT) return std::nullopt;
    throw RunFailure(failure::numberForErrno(opened.error), "cannot open " + path + ": " + system_.describe(opened.error));
  }
  auto descriptor = static_cast<int>(opened.value);
  if (slot.size < 0) {
    SystemCalls::Status status = system_.status(descriptor);
    std::string_view refused = !status.ok()                           ? std::string_view()
                               : status.kind == EntryKind::directory ? "it is a directory"
                               : status.kind != EntryKind::file      ? "it is not a regular file"
                                                                     : std::string_view();
    if (!status.ok() || !refused.empty()) {
      system_.close(descriptor);
      if (!status.ok()) {
        throw RunFailure(failure::numberForErrno(status.error),
                         "cannot look at " + path + ": " + system_.describe(status.error));
      }
      throw RunFailure(failure::kAccessDenied, "cannot open " + path + ": " + std::string(refused));
    }
    slot.size = status.size;
    slot.times = {status.accessed, status.modified};
  }
  return File(system_, descriptor, slot, granted, refusal, slot.size, observer_);
}

std::optional<File> FileSystem::openPath(const std::string& directory, const std::string& entry, Create create) {
  return openSlot(slotOf(directoryOf(directory), directory, entry), create);
}

DirectoryListing& FileSystem::listing(Directory& known, const std::string& directory, std::string_view forName) {
  if (known.listing) return *known.listing;
  std::vector<std::string> names;
  SystemCalls::Result listed = system_.listDirectory(directory, names);
  if (!listed.ok()) {
    throw RunFailure(failure::numberForErrno(listed.error), "cannot open " + directory + std::string(forName) + ": " +
                                                                 system_.describe(listed.error));
  }
  DirectoryListing& made = known.listing.emplace(names);
  if (writes_ != Writes::neverCommitted) return made;
  // Held removals and creations stand as if they were on the disk.
  for (auto& [entry, slot] : known.slots) {
    if (slot.image != nullptr && slot.image->toCreate()) made.add(entry);
    if (slot.image == nullptr && removed_.contains(slot.path)) made.remove(entry);
  }
  return made;
}

std::optional<File> FileSystem::openExisting(const std::string& directory, std::string_view name) {
  Directory& known = directoryOf(directory);
  std::string exact(name);
  // A name asked for before stands for the same entry as then, unless the
  // entry has gone in between.
  if (auto resolved = known.resolved.find(exact); resolved != known.resolved.end()) {
    if (std::optional<File> file = openSlot(*resolved->second, Create::no)) return file;
    known.resolved.erase(resolved);
  }
  if (!known.listing || known.listing->contains(exact)) {
    FileSlot& slot = slotOf(known, directory, exact);
    if (std::optional<File> file = openSlot(slot, Create::no)) {
      known.resolved[exact] = &slot;
      return file;
    }
  }
  std::optional<std::string> variant = listing(known, directory, name).caseVariant(name);
  // The exact name is known to be absent, whatever an older listing says.
  if (!variant || *variant == exact) return std::nullopt;
  FileSlot& slot = slotOf(known, directory, *variant);
  std::optional<File> file = openSlot(slot, Create::no);
  if (file) known.resolved[exact] = &slot;
  return file;
}

File FileSystem::open(const std::string& directory, std::string_view name, const CreatedNameCase* newNames) {
  if (std::optional<File> file = openExisting(directory, name)) return std::move(*file);
  std::string exact = newNames != nullptr ? createdEntry(*this, directory, name, *newNames) : std::string(name);
  if (writes_ != Writes::direct) {
    File made = holdNew(directory, exact);
    directoryOf(directory).resolved[std::string(name)] = &slotOf(directoryOf(directory), directory, exact);
    return made;
  }
  if (observer_ != nullptr) observer_->beforeCreate(directory, exact);
  std::optional<File> created = openPath(directory, exact, Create::yes);
  noteCreated(directory, exact);
  return std::move(*created);
}

File FileSystem::holdNew(const std::string& directory, const std::string& entry) {
  // Made at the commit, in the journal's one batch; until then an empty
  // image that every later lookup finds.
  FileSlot& slot = slotOf(directoryOf(directory), directory, entry);
  // One file, one image: the name made already stands for it.
  if (slot.image != nullptr) return File(*slot.image);
  slot.size = -1;
  File placeholder(system_, -1, slot, OpenAccess::readWrite, 0, 0, observer_);
  images_.push_back(std::make_unique<FileImage>(std::move(placeholder), FileImage::Missing::yes));
  slot.image = images_.back().get();
  noteCreated(directory, entry);
  return File(*slot.image);
}

bool FileSystem::holdRemoval(const std::string& directory, const std::string& entry) {
  FileSlot& slot = slotOf(directoryOf(directory), directory, entry);
  std::optional<File> there = openSlot(slot, Create::no);
  if (!there) return false;
  there->close();
  // What the run made and never wrote leaves no trace, as at a commit.
  if (!settleImage(directory, entry, Pending::drop)) removed_.insert(slot.path);
  noteRemoved(directory, entry);
  return true;
}

bool FileSystem::holdRename(const std::string& directory, const std::string& fromEntry, const std::string& toEntry) {
  std::optional<File> moving = openSlot(slotOf(directoryOf(directory), directory, fromEntry), Create::no);
  if (!moving) return false;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(moving->size()));
  moving->read(0, bytes);
  moving->close();
  holdRemoval(directory, toEntry);
  holdRemoval(directory, fromEntry);
  File moved = holdNew(directory, toEntry);
  moved.write(0, bytes);
  moved.close();
  return true;
}

std::optional<std::string> FileSystem::entryFor(const std::string& directory, std::string_view name) {
  std::string exact(name);
  DirectoryListing& names = listing(directoryOf(directory), directory, name);
  if (names.contains(exact)) return exact;
  return names.caseVariant(name);
}

void FileSystem::remove(const std::string& directory, const std::string& entry) {
  if (!removeIfPresent(directory, entry)) {
    throw RunFailure(failure::kPathNotFound, "cannot delete " + directory + entry + ": " + system_.describe(ENOENT));
  }
}

bool FileSystem::removeIfPresent(const std::string& directory, const std::string& entry) {
  if (writes_ == Writes::heldToCommit) return planRemoval(directory, entry);
  if (writes_ == Writes::neverCommitted) return holdRemoval(directory, entry);
  std::string path = directory + entry;
  // Made by this run, not yet on the disk: gone without a trace.
  if (settleImage(directory, entry, Pending::drop)) {
    noteRemoved(directory, entry);
    return true;
  }
  if (observer_ != nullptr) observer_->beforeRemove(directory, entry);
  SystemCalls::Result removed = system_.remove(path);
  if (!removed.ok() && removed.error != ENOENT) {
    throw RunFailure(failure::numberForErrno(removed.error), "cannot delete " + path + ": " +
                                                                  system_.describe(removed.error));
  }
  noteRemoved(directory, entry);
  return removed.ok();
}

void FileSystem::rename(const std::string& directory, const std::string& fromEntry, const std::string& toEntry) {
  if (writes_ == Writes::heldToCommit) {
    planRename(directory, fromEntry, toEntry);
    return;
  }
  if (writes_ == Writes::neverCommitted) {
    if (!holdRename(directory, fromEntry, toEntry)) {
      throw RunFailure(failure::kPathNotFound, "cannot rename " + directory + fromEntry + " to " + directory +
                                                   toEntry + ": " + system_.describe(ENOENT));
    }
    return;
  }
  settleImage(directory, fromEntry, Pending::keep);
  settleImage(directory, toEntry, Pending::drop);
  if (observer_ != nullptr) observer_->beforeRename(directory, fromEntry, toEntry);
  SystemCalls::Result renamed = system_.rename(directory + fromEntry, directory + toEntry);
  renameEntry(directory, fromEntry, toEntry, renamed);
}

bool FileSystem::renameIfPresent(const std::string& directory, const std::string& fromEntry,
                                 const std::string& toEntry) {
  // An undo's: it writes directly, or is held with a turn run without its
  // commit.
  if (writes_ == Writes::heldToCommit) throw std::logic_error("a rename of a file that may be missing, held to a commit");
  if (writes_ == Writes::neverCommitted) return holdRename(directory, fromEntry, toEntry);
  settleImage(directory, fromEntry, Pending::keep);
  settleImage(directory, toEntry, Pending::drop);
  if (observer_ != nullptr) observer_->beforeRename(directory, fromEntry, toEntry);
  SystemCalls::Result renamed = system_.rename(directory + fromEntry, directory + toEntry);
  if (!renamed.ok() && renamed.error == ENOENT) return false;
  renameEntry(directory, fromEntry, toEntry, renamed);
  return true;
}

void FileSystem::renameEntry(const std::string& directory, const std::string& fromEntry, const std::string& toEntry,
                             SystemCalls::Result renamed) {
  if (!renamed.ok()) {
    throw RunFailure(failure::numberForErrno(renamed.error), "cannot rename " + directory + fromEntry + " to " +
                                                                  directory + toEntry + ": " +
                                                                  system_.describe(renamed.error));
  }
  noteRemoved(directory, fromEntry);
  noteRemoved(directory, toEntry);
  noteCreated(directory, toEntry);
}

std::optional<File> FileSystem::openEntry(const std::string& directory, const std::string& entry, bool create) {
  if (!create) return openPath(directory, entry, Create::no);
  if (writes_ == Writes::neverCommitted) {
    if (std::optional<File> file = openPath(directory, entry, Create::no)) return file;
    return holdNew(directory, entry);
  }
  // Only a file that is not there yet is created: the observer is told then.
  if (observer_ != nullptr) {
    if (std::optional<File> file = openPath(directory, entry, Create::no)) return file;
    observer_->beforeCreate(directory, entry);
  }
  std::optional<File> file = openPath(directory, entry, Create::yes);
  noteCreated(directory, entry);
  return file;
}

void FileSystem::syncEntry(const std::string& directory, const std::string& entry) {
  std::string path = directory + entry;
  SystemCalls::Result opened = system_.open(path, OpenAccess::readWrite, /*create=*/false);
  if (!opened.ok() && refusedForRights(opened.error)) opened = system_.open(path, OpenAccess::readOnly, false);
  if (!opened.ok() && opened.error == ENOENT) return;
  SystemCalls::Result synced = opened.ok() ? system_.sync(static_cast<int>(opened.value)) : opened;
  if (opened.ok()) {
    SystemCalls::Result closed = system_.close(static_cast<int>(opened.value));
    if (synced.ok()) synced = closed;
  }
  if (!synced.ok()) {
    throw RunFailure(failure::numberForErrno(synced.error), "cannot sync " + path + ": " + system_.describe(synced.error));
  }
}

std::int64_t FileSystem::modificationTime(const std::string& directory, const std::string& entry) {
  std::string path = directory + entry;
  SystemCalls::Result time = system_.modificationTime(path);
  if (!time.ok()) {
    throw RunFailure(failure::numberForErrno(time.error), "cannot look at " + path + ": " + system_.describe(time.error));
  }
  return time.value;
}

bool FileSystem::isSymbolicLink(const std::string& directory, const std::string& entry) {
  std::string path = directory + entry;
  SystemCalls::Result link = system_.isSymbolicLink(path);
  if (!link.ok() && (link.error == ENOENT || link.error == ENOTDIR)) return false;
  if (!link.ok()) {
    throw RunFailure(failure::numberForErrno(link.error), "cannot look at " + path + ": " + system_.describe(link.error));
  }
  return link.value == 1;
}

void FileSystem::syncDirectory(const std::string& directory) {
  SystemCalls::Result synced = system_.syncDirectory(directory);
  if (!synced.ok()) {
    throw RunFailure(failure::numberForErrno(synced.error),
                     "cannot sync the directory " + (directory.empty() ? std::string(".") : directory) + ": " +
                         system_.describe(synced.error));
  }
}

std::string FileSystem::currentDirectory() {
  std::string path;
  SystemCalls::Result found = system_.currentDirectory(path);
  if (!found.ok()) {
    throw RunFailure(failure::numberForErrno(found.error),
                     "cannot tell the current directory: " + system_.describe(found.error));
  }
  return path;
}

bool FileSystem::isCurrentDirectory(const std::string& directory) {
  if (directory.empty()) return true;
  SystemCalls::Result same = system_.sameDirectory(directory, "");
  return same.ok() && same.value == 1;
}

void FileSystem::noteCreated(const std::string& directory, const std::string& entry) {
  Directory& known = directoryOf(directory);
  if (known.listing) known.listing->add(entry);
  // A new entry stands for its own exact name. Every other name keeps the
  // entry it stood for: where the file system ignores case, two spellings
  // of one file must never become two files of the run.
  known.resolved.erase(entry);
}

void FileSystem::noteRemoved(const std::string& directory, const std::string& entry) {
  Directory& known = directoryOf(directory);
  if (known.listing) known.listing->remove(entry);
  auto slot = known.slots.find(entry);
  FileSlot* gone = slot != known.slots.end() ? &slot->second : nullptr;
  std::erase_if(known.resolved, [&](const auto& name) { return name.first == entry || name.second == gone; });
  if (gone != nullptr) gone->size = -1;
}

}  // namespace zorvik
