#pragma once

#include <cstdint>
#include <functional>
#include <array>
#include <map>
#include <unordered_map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/folder.h"
#include "journal/journal_entry.h"

namespace zorvik {

// The rollback journal of a turn, ZORVIK.JNL in the game directory: before
// the run first changes a file of the game (or the current directory's
// HULLSPEC.DAT), the journal keeps, on the disk, what it takes to put the file
// back. A completed turn removes it; a failed one is undone from it; a run
// killed half-way leaves it for the next run to undo.
//
// The order of writes that makes this hold:
//   1. the journal is written under a temporary name, synced, renamed to
//      ZORVIK.JNL, and the game directory synced: only a whole journal is
//      ever found;
//   2. every later entry is appended and synced before the change it covers;
//   3. at the end of a turn every changed file is synced, then the
//      directories, and only then is the journal removed.
class ChangeJournal : public ChangeObserver {
 public:
  // files is the journal's own access to the disk, which it is not told of;
  // game and current are the run's two directories.
  ChangeJournal(FileSystem& files, std::string gameDirectory, std::string currentDirectory);
  ChangeJournal(const ChangeJournal&) = delete;
  ChangeJournal& operator=(const ChangeJournal&) = delete;
  ~ChangeJournal() override;

  void beforeWrite(File& file, std::int64_t offset, std::size_t length) override;
  void beforeCut(File& file, std::int64_t size) override;
  void beforeCreate(const std::string& directory, const std::string& entry) override;
  void beforeRemove(const std::string& directory, const std::string& entry) override;
  void beforeRename(const std::string& directory, const std::string& fromEntry, const std::string& toEntry) override;

  // Whether the run has begun to change anything, its journal included, and
  // not yet finished the turn.
  bool hasChanges() const { return creating_; }
  // Whether the journal of a finished turn is gone: from then on the turn
  // stands, even when what follows (syncing the directory) fails.
  bool isCommitted() const { return committed_; }
  // Whether ZORVIK.JNL is there: every change after it was named is in it.
  bool isOnDisk() const { return named_; }
  // The turn is complete: its changes go to the disk, then the journal goes.
  void commit();
  // Puts every file back as it was before the run, then removes the journal.
  // Raises a RunFailure when that fails; the journal then stays.
  void undo();

  static constexpr std::string_view kName = "ZORVIK.JNL";
  static constexpr std::string_view kTemporaryName = "ZORVIK.JN~";

 private:
  using Key = std::pair<journal::Place, std::string>;
  struct Original {
    bool existed = false;
    std::int64_t size = 0;
    // Ranges of [0, size) whose original bytes are in the journal, disjoint
    // and in order.
    std::vector<std::pair<std::int64_t, std::int64_t>> kept;

    // Whether the original bytes of [from, to) need not be kept (again).
    bool covers(std::int64_t from, std::int64_t to) const;
  };

  journal::Place placeOf(std::string_view directory) const;
  const std::string& directoryOf(journal::Place place) const;
  // Records the first touch of a file: whether it is there, and its size;
  // a small file is kept whole. open is the file when the caller has it open.
  Original& original(const Key& key, File* open);
  // The file as first touched, if it has been; asked at every write.
  Original* touched(journal::Place place, std::string_view entry);
  // Keeps the original bytes of [from, to) that are not kept yet, reading
  // them through read.
  void keep(const Key& key, Original& file, std::int64_t from, std::int64_t to, File& read);
  // Entries are staged, then flushed in one write and one sync before the
  // change that they cover.
  void stage(journal::Entry entry, std::size_t dataLength = 0,
             const std::function<void(std::span<std::uint8_t>)>& fill = {});
  void flush();
  void create(std::int64_t size);
  void syncFiles();

  FileSystem& files_;
  std::string gameDirectory_;
  std::string currentDirectory_;
  std::array<std::map<std::string, Original, std::less<>>, 2> originals_;  // by Place
  // The same, found again for every write through the file's slot.
  std::unordered_map<const FileSlot*, Original*> bySlot_;
  std::vector<journal::Entry> entries_;  // on the disk, in order
  std::optional<File> journal_;
  std::int64_t journalSize_;
  std::vector<std::uint8_t> pending_;
  std::vector<journal::Entry> pendingEntries_;
  bool recordedCurrentDirectory_ = false;
  bool creating_ = false;  // from the first byte of the journal on
  bool named_ = false;     // from its rename to ZORVIK.JNL on
  bool committed_ = false;
};

// What start-up does when it finds a journal: puts the game back as the
// journal says and removes it. Returns false when there was no journal.
// Raises a RunFailure when the journal cannot be read or the undo fails; the
// journal then stays.
bool undoInterruptedTurn(FileSystem& files, const std::string& gameDirectory);

}  // namespace zorvik
