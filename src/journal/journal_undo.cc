#include "journal/journal_undo.h"

#include <algorithm>

#include "platform/failure_numbers.h"
#include "platform/run_failure.h"

namespace zorvik::journal {

namespace {

constexpr std::int64_t kCopyPiece = 64 * 1024;

// A link in place of a file would take the journal's bytes somewhere else.
File openToPutBack(FileSystem& files, const std::string& directory, const std::string& name) {
  if (files.isSymbolicLink(directory, name)) {
    throw RunFailure(failure::kAccessDenied, "cannot put back " + directory + name + ": it is a symbolic link");
  }
  return *files.openEntry(directory, name, /*create=*/true);
}

void copyBack(FileSystem& files, const std::string& directory, const Entry& entry, File& journal) {
  File target = openToPutBack(files, directory, entry.name);
  std::vector<std::uint8_t> piece;
  for (std::int64_t done = 0; done < entry.dataLength; done += static_cast<std::int64_t>(piece.size())) {
    piece.resize(static_cast<std::size_t>(std::min(kCopyPiece, entry.dataLength - done)));
    journal.read(entry.dataAt + done, piece);
    target.write(entry.offset + done, piece);
  }
  target.close();
}

bool isThere(FileSystem& files, const std::string& directory, const std::string& name) {
  if (files.isSymbolicLink(directory, name)) return true;
  std::optional<File> file = files.openEntry(directory, name, /*create=*/false);
  if (!file) return false;
  file->close();
  return true;
}

void undoEntry(FileSystem& files, const UndoPlaces& places, const Entry& entry, File& journal,
               std::vector<std::string>& timesNotPutBack) {
  const std::string& directory = places.of(entry.place);
  switch (entry.kind) {
    case Kind::currentDirectory:
    case Kind::writing:
    case Kind::settled:
    case Kind::written:
    case Kind::undoing:
      return;
    case Kind::renamed:
      // Only a rename that happened is turned back: while the old name is
      // still there, the new one holds what it held before, and renaming it
      // back would destroy the only copy of the old name's file.
      if (!isThere(files, directory, entry.name)) files.renameIfPresent(directory, entry.newName, entry.name);
      return;
    case Kind::removed:
      if (!isThere(files, directory, entry.name)) openToPutBack(files, directory, entry.name).close();
      return;
    case Kind::originalBytes:
      copyBack(files, directory, entry, journal);
      return;
    case Kind::touched: {
      if (!entry.existed) {
        // What the run makes in the current directory is empty: anything
        // else there is someone else's.
        if (entry.place == Place::current) {
          std::optional<File> made = files.openEntry(directory, entry.name, /*create=*/false);
          bool empty = !made || made->size() == 0;
          if (made) made->close();
          if (!empty) return;
        }
        files.removeIfPresent(directory, entry.name);
        return;
      }
      File file = openToPutBack(files, directory, entry.name);
      // Never longer: what another program cut away is not the journal's to
      // make up with zeros.
      if (file.size() > entry.size) file.cutTo(entry.size);
      // Last of all for this file: its time is that of the file as it was.
      // Both times at once: a file system that drops a change of one alone
      // (libfuse 2) would keep the run's. A journal of format 2 kept no
      // access time: the file's own stays.
      FileTimes times{entry.accessed.value_or(file.timesAtFirstOpen().accessed), entry.modified};
      if (std::string refused = file.putBackTimes(times); !refused.empty()) {
        timesNotPutBack.push_back(std::move(refused));
      }
      file.close();
      return;
    }
  }
}

// Whether entries need the current directory to be there: a file of its
// own that was there before the run is.
bool needsCurrentDirectory(const std::vector<Entry>& entries) {
  return std::any_of(entries.begin(), entries.end(), [](const Entry& entry) {
    return entry.place == Place::current && entry.kind == Kind::touched && entry.existed;
  });
}

}  // namespace

void syncEntries(FileSystem& files, const UndoPlaces& places, const std::vector<Entry>& entries,
                 const std::function<bool(const Entry&)>& synced, DirectorySyncs directories) {
  bool game = directories == DirectorySyncs::everyTouched;
  bool current = false;
  for (const Entry& entry : entries) {
    bool namesChanged = (entry.kind == Kind::touched && !entry.existed) || entry.kind == Kind::removed ||
                        entry.kind == Kind::renamed;
    bool marks = directories == DirectorySyncs::everyTouched ? entry.kind == Kind::touched : namesChanged;
    if (marks) {
      game = game || entry.place == Place::game;
      current = current || entry.place == Place::current;
    }
    if (entry.kind != Kind::touched) continue;
    if (!synced || !synced(entry)) files.syncEntry(places.of(entry.place), entry.name);
  }
  if (game) files.syncDirectory(places.game);
  if (!current) return;
  try {
    files.syncDirectory(*places.current);
  } catch (const RunFailure& failure) {
    // Gone since: a run that only read or created files there leaves
    // nothing to put back in it.
    if (failure.number() != failure::kPathNotFound || needsCurrentDirectory(entries)) throw;
  }
}

std::vector<std::string> undoEntries(FileSystem& files, const UndoPlaces& places, const std::vector<Entry>& entries,
                                     File& journal) {
  std::vector<std::string> timesNotPutBack;
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    undoEntry(files, places, *entry, journal, timesNotPutBack);
  }
  syncEntries(files, places, entries);
  return timesNotPutBack;
}

}  // namespace zorvik::journal
