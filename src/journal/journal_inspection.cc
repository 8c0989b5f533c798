#include "journal/journal_inspection.h"

#include <algorithm>
#include <map>
#include <optional>

#include "journal/change_journal.h"
#include "journal/content_verdict.h"
#include "journal/journal_judgement.h"

namespace zorvik {

namespace journal {

namespace {

using Key = std::pair<Place, std::string>;

// What the cut-off run may have left of a file that its commit does not
// write: one it created (empty), removed or renamed. Its size decides, never
// its time: a copy that does not keep times, or a touch, changes no byte.
struct Expected {
  bool mayBeAbsent = false;
  bool mayBePresent = false;
  std::int64_t shortest = 0;
  std::int64_t longest = 0;
  bool writing = false;  // announced by a journal of format 2: anything goes

  void mayBeLong(std::int64_t size) {
    if (!mayBePresent) shortest = longest = size;
    shortest = std::min(shortest, size);
    longest = std::max(longest, size);
    mayBePresent = true;
  }

  // "" when the file may be so, else what is found, in words.
  std::string found(const std::optional<std::int64_t>& size) const {
    if (writing) return {};
    if (!size) return mayBeAbsent ? "" : "it is gone";
    if (!mayBePresent) return "it is there, where the turn left no file";
    if (*size < shortest || *size > longest) {
      return "it is " + std::to_string(*size) + " bytes long, where the turn left it " +
             (shortest == longest ? std::to_string(shortest) : std::to_string(shortest) + " to " + std::to_string(longest)) +
             " bytes long";
    }
    return {};
  }
};

std::map<Key, Expected> expectations(const std::vector<Entry>& entries) {
  std::map<Key, Expected> expected;
  for (const Entry& entry : entries) {
    if (entry.kind == Kind::currentDirectory || entry.kind == Kind::undoing) continue;
    Expected& file = expected[{entry.place, entry.name}];
    switch (entry.kind) {
      case Kind::touched:
        if (entry.existed) {
          file.mayBeLong(entry.size);
        } else {
          file.mayBeAbsent = true;
        }
        break;
      case Kind::writing:
        file.writing = true;
        break;
      case Kind::settled:
        file.writing = false;
        file.mayBeLong(entry.size);
        break;
      case Kind::removed:
        file.mayBeAbsent = true;
        break;
      case Kind::renamed: {
        Expected from = file;
        file.mayBeAbsent = true;
        Expected& to = expected[{entry.place, entry.newName}];
        if (from.mayBePresent) {
          to.mayBeLong(from.shortest);
          to.mayBeLong(from.longest);
        }
        // A rename not made yet leaves the new name as it was: absent, or
        // the file it replaces, which the journal keeps as removed.
        to.mayBeAbsent = true;
        to.writing = to.writing || from.writing;
        break;
      }
      default:
        break;
    }
  }
  return expected;
}

// The file's size now: nothing when it is not there.
std::optional<std::int64_t> sizeNow(FileSystem& files, const std::string& directory, const std::string& name) {
  std::optional<File> file = files.openEntry(directory, name, /*create=*/false);
  if (!file) return std::nullopt;
  std::int64_t size = file->size();
  file->close();
  return size;
}

}  // namespace

JournalInspection judge(FileSystem& files, const std::string& gameDirectory, File& journal,
                        JournalContents& contents, UndoPlaces& places) {
  JournalInspection inspection;
  inspection.present = true;
  contents = readJournal(journal);
  inspection.wholeEntries = contents.entries.size();
  inspection.tornTail = contents.tornTail;
  places = {gameDirectory, std::nullopt};
  const std::vector<Entry>& all = contents.entries;
  std::vector<Key> named;
  for (const Entry& entry : all) {
    if (entry.kind == Kind::currentDirectory) places.current = entry.name;
    for (const std::string* name : {&entry.name, &entry.newName}) {
      if (name->empty() || entry.kind == Kind::currentDirectory) continue;
      Key key{entry.place, *name};
      if (std::find(named.begin(), named.end(), key) == named.end()) named.push_back(key);
    }
  }
  for (const Key& key : named) {
    // A damaged journal may name the current directory's file without its path.
    std::string directory = key.first == Place::game || places.current ? places.of(key.first) : std::string("./");
    inspection.files.push_back(directory + key.second);
  }
  if (!contents.problem.empty()) {
    inspection.problem = contents.problem;
    return inspection;
  }

  // What an undo would do that no turn needs: write through a link, or make
  // a file longer than what it holds and what the journal keeps of it.
  std::map<Key, std::int64_t> keptEnd;
  for (const Entry& entry : contents.entries) {
    if (entry.kind == Kind::originalBytes) {
      std::int64_t& end = keptEnd[{entry.place, entry.name}];
      end = std::max(end, entry.offset + entry.dataLength);
    }
  }
  std::map<Key, std::optional<std::int64_t>> now;
  for (const Key& key : named) {
    const std::string& directory = places.of(key.first);
    if (files.isSymbolicLink(directory, key.second)) {
      inspection.problem = "it names " + directory + key.second + ", which is a symbolic link";
      return inspection;
    }
    now[key] = sizeNow(files, directory, key.second);
  }
  for (const Entry& entry : contents.entries) {
    if (entry.kind == Kind::renamed && !now[{entry.place, entry.name}]) {
      now[{entry.place, entry.name}] = now[{entry.place, entry.newName}];
    }
  }
  for (const Entry& entry : contents.entries) {
    if (entry.kind != Kind::touched || !entry.existed) continue;
    Key key{entry.place, entry.name};
    // A file there, but shorter than the journal can put back, was cut by
    // another program since: that is a change to name, not a fault of the
    // journal (an undo never lengthens a file beyond what it holds).
    if (now[key]) continue;
    if (entry.size > keptEnd[key]) {
      inspection.problem = "it says " + places.of(key.first) + key.second + " was " + std::to_string(entry.size) +
                           " bytes long, more than the file and the journal hold";
      return inspection;
    }
  }
  inspection.trusted = true;

  bool undoBegun = std::any_of(all.begin(), all.end(), [](const Entry& entry) { return entry.kind == Kind::undoing; });
  if (undoBegun) return inspection;  // an undo's own writes are no one else's
  std::map<Key, Expected> expected = expectations(all);
  std::map<Key, std::vector<const Entry*>> ofFile;
  for (const Entry& entry : all) ofFile[{entry.place, entry.name}].push_back(&entry);
  for (const Key& key : named) {
    const std::string& directory = places.of(key.first);
    const std::vector<const Entry*>& entries = ofFile[key];
    bool committed = std::any_of(entries.begin(), entries.end(), [](const Entry* entry) { return entry->kind == Kind::written; });
    std::string found;
    if (committed) {
      found = foundInWrittenFile(files, directory, key.second, entries, journal);
    } else if (auto known = expected.find(key); known != expected.end()) {
      found = known->second.found(sizeNow(files, directory, key.second));
    }
    if (found.empty()) continue;
    inspection.changedSince.push_back(directory + key.second);
    inspection.whatChanged.push_back(directory + key.second + " (" + found + ")");
  }
  return inspection;
}

}  // namespace journal

JournalInspection inspectJournal(FileSystem& files, const std::string& gameDirectory) {
  std::optional<File> journal = files.openEntry(gameDirectory, std::string(ChangeJournal::kName), /*create=*/false);
  if (!journal) return {};
  journal::JournalContents contents;
  journal::UndoPlaces places;
  JournalInspection inspection = journal::judge(files, gameDirectory, *journal, contents, places);
  journal->close();
  return inspection;
}

}  // namespace zorvik
