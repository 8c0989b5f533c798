#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "journal/journal_entry.h"
#include "platform/file.h"
#include "platform/file_system.h"

namespace zorvik::journal {

// The directories of an undo: the game's, and the current one as the journal
// recorded it.
struct UndoPlaces {
  std::string game;
  std::optional<std::string> current;

  const std::string& of(Place place) const { return place == Place::current ? *current : game; }
};

// Puts back what entries record, from the last to the first, reading the
// kept bytes from journal; then syncs every file named and the directories.
// Each step is harmless to repeat, so an undo that was itself cut short can
// simply run again. The same for a failed turn and for a recovery; it never
// writes through a symbolic link. Raises a RunFailure when a step fails.
// Returns, in words, every time that could not be put back: the bytes are
// as before the run all the same.
std::vector<std::string> undoEntries(FileSystem& files, const UndoPlaces& places, const std::vector<Entry>& entries,
                                     File& journal);

// Which directories syncEntries syncs: every one that holds a file the
// entries name, or only those where a name was made, removed or renamed
// (a directory's sync keeps its names, which nothing else changed).
enum class DirectorySyncs { everyTouched, whereNamesChanged };

// Every file that entries name reaches the disk as it now is, then the
// directories that hold them. Files for which synced says so are on the
// disk already.
void syncEntries(FileSystem& files, const UndoPlaces& places, const std::vector<Entry>& entries,
                 const std::function<bool(const Entry&)>& synced = {},
                 DirectorySyncs directories = DirectorySyncs::everyTouched);

}  // namespace zorvik::journal
