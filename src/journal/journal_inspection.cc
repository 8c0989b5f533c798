#include "journal/journal_inspection.h"

#include <algorithm>
#include <map>
#include <optional>

#include "journal/change_journal.h"
#include "journal/journal_judgement.h"

namespace zorvik {

namespace journal {

namespace {

using Key = std::pair<Place, std::string>;

// What the cut-off run may have left of one file. Writes that were not
// synced may be lost in a power cut, so the file may be as long as at any
// point of the run's own changes; its time is no later than the journal's
// last write, which followed every change that a settled record covers. A
// file the run was writing when it was cut off may be anything.
struct Expected {
  bool mayBeAbsent = false;
  bool mayBePresent = false;
  std::int64_t shortest = 0;
  std::int64_t longest = 0;
  bool writing = false;

  void mayBeLong(std::int64_t size) {
    if (!mayBePresent) shortest = longest = size;
    shortest = std::min(shortest, size);
    longest = std::max(longest, size);
    mayBePresent = true;
  }

  bool allows(const std::optional<std::pair<std::int64_t, std::int64_t>>& now, std::int64_t journalTime) const {
    if (!now) return mayBeAbsent || writing;
    if (writing) return true;
    return mayBePresent && shortest <= now->first && now->first <= longest && now->second <= journalTime;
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
        to.mayBeAbsent = to.mayBeAbsent || from.mayBeAbsent;
        to.writing = to.writing || from.writing;
        break;
      }
      default:
        break;
    }
  }
  return expected;
}

// The file as it is now: nothing when it is not there.
std::optional<std::pair<std::int64_t, std::int64_t>> stateNow(FileSystem& files, const std::string& directory,
                                                              const std::string& name) {
  std::optional<File> file = files.openEntry(directory, name, /*create=*/false);
  if (!file) return std::nullopt;
  std::pair<std::int64_t, std::int64_t> state{file->size(), file->modificationTime()};
  file->close();
  return state;
}

}  // namespace

JournalInspection judge(FileSystem& files, const std::string& gameDirectory, File& journal,
                        JournalContents& contents, UndoPlaces& places) {
  JournalInspection inspection;
  inspection.present = true;
  // Before anything reads or writes it: the time of the cut-off run's last write.
  std::int64_t journalTime = journal.modificationTime();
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
  std::map<Key, std::optional<std::pair<std::int64_t, std::int64_t>>> now;
  for (const Key& key : named) {
    const std::string& directory = places.of(key.first);
    if (files.isSymbolicLink(directory, key.second)) {
      inspection.problem = "it names " + directory + key.second + ", which is a symbolic link";
      return inspection;
    }
    now[key] = stateNow(files, directory, key.second);
  }
  for (const Entry& entry : contents.entries) {
    if (entry.kind == Kind::renamed && !now[{entry.place, entry.name}]) {
      now[{entry.place, entry.name}] = now[{entry.place, entry.newName}];
    }
  }
  for (const Entry& entry : contents.entries) {
    if (entry.kind != Kind::touched || !entry.existed) continue;
    Key key{entry.place, entry.name};
    std::int64_t reach = std::max(now[key] ? now[key]->first : 0, keptEnd[key]);
    if (entry.size > reach) {
      inspection.problem = "it says " + places.of(key.first) + key.second + " was " + std::to_string(entry.size) +
                           " bytes long, more than the file and the journal hold";
      return inspection;
    }
  }
  inspection.trusted = true;

  bool undoBegun = std::any_of(all.begin(), all.end(), [](const Entry& entry) { return entry.kind == Kind::undoing; });
  if (undoBegun) return inspection;  // an undo's own writes are no one else's
  std::map<Key, Expected> expected = expectations(all);
  for (const Key& key : named) {
    auto found = expected.find(key);
    if (found != expected.end() && !found->second.allows(stateNow(files, places.of(key.first), key.second), journalTime)) {
      inspection.changedSince.push_back(places.of(key.first) + key.second);
    }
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
