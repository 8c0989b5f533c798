#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "journal/journal_entry.h"
#include "journal/journal_stage.h"
#include "platform/file.h"
#include "platform/file_system.h"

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
//   2. every later batch of entries is appended and synced before the change
//      it covers, then the header that counts it is written, to reach the
//      disk with the next sync: a counted entry is whole, or the journal is
//      damaged;
//   3. a turn writes its journal in one batch before its commit
//      (beforeCommit): every file it removes or renames with all its bytes
//      (a rename's target too), the files it creates as empty, the original
//      bytes of every range it writes, the checksum of every piece of new
//      bytes and the size each file is left with, and each file's times as
//      first found. A recovery so tells, by content, the run's bytes from the
//      game's and from anyone else's;
//   4. the commit removes and renames, writes and syncs each file in turn,
//      then the directories are synced, and only then is the journal
//      removed.
class ChangeJournal : public ChangeObserver {
 public:
  // files is the journal's own access to the disk, which it is not told of;
  // system gives it the directory syncs and the current directory.
  ChangeJournal(FileSystem& files, SystemCalls& system);
  ChangeJournal(const ChangeJournal&) = delete;
  ChangeJournal& operator=(const ChangeJournal&) = delete;
  ~ChangeJournal() override;

  // The run's two directories; no change may come before them.
  void begin(std::string gameDirectory, std::string currentDirectory);

  void beforeCommit(std::span<const PlannedChange> changes, std::span<const PlannedEntryChange> entries) override;
  void beforeWrite(File& file, std::int64_t offset, std::size_t length) override;
  void beforeCut(File& file, std::int64_t size) override;
  void beforeCreate(const std::string& directory, const std::string& entry) override;
  void beforeRemove(const std::string& directory, const std::string& entry) override;
  void beforeRename(const std::string& directory, const std::string& fromEntry, const std::string& toEntry) override;

  JournalStage stage() const { return stage_; }
  // The turn is complete: its changes go to the disk, then the journal goes.
  // Raises a RunFailure when that fails before the journal is gone (the stage
  // stays, and undo() puts the game back); once it is gone the turn stands,
  // and what fails after that is returned in words instead.
  std::string commit();
  // Puts every file back as it was before the run, then removes the journal.
  // Raises a RunFailure when that fails; the journal then stays. Returns the
  // times that could not be put back, in words.
  std::vector<std::string> undo();

  static constexpr std::string_view kName = "ZORVIK.JNL";
  static constexpr std::string_view kTemporaryName = "ZORVIK.JN~";

 private:
  using Key = std::pair<journal::Place, std::string>;
  struct Original {
    std::string name;  // as the journal names it: as the run first named it
    bool existed = false;
    std::int64_t size = 0;
    // Ranges of [0, size) whose original bytes are in the journal, disjoint
    // and in order.
    std::vector<std::pair<std::int64_t, std::int64_t>> kept;
    // The run is writing the file: a writing entry is in the journal, and
    // no settled one after it.
    bool writing = false;
    std::int64_t sizeNow = 0;  // as the run's writes have left it
    std::uint32_t settledWith = 0;  // the settling that last settled it
    // Its commit is in the journal, new bytes and all: its writes and cut
    // need nothing more. The commit has synced it.
    bool planned = false;

    // Whether the original bytes of [from, to) need not be kept (again).
    bool covers(std::int64_t from, std::int64_t to) const;
  };

  journal::Place placeOf(std::string_view directory) const;
  const std::string& directoryOf(journal::Place place) const;
  // Records the first touch of a file: whether it is there, its size and
  // time; a small file is kept whole. open is the file when the caller has
  // it open.
  Original& original(const Key& key, File* open);
  // A file the commit removes or replaces by a rename, open as file: its
  // first state and all its bytes, then its removal.
  void keepRemoved(journal::Place place, const std::string& entry, File& file);
  // A file the commit creates, staged as made (empty) without a batch.
  Original& made(const Key& key);
  // The file as first touched, if it has been; asked at every write. Where
  // names ignore case, one file has one entry whatever case names it.
  Original* touched(journal::Place place, std::string_view entry);
  static std::string folded(std::string_view name);
  // The key of a file by the name the journal gives it.
  Key keyOf(journal::Place place, std::string_view entry);
  // Keeps the original bytes of [from, to) that are not kept yet, reading
  // them through read.
  void keep(const Key& key, Original& file, std::int64_t from, std::int64_t to, File& read);
  // The run starts writing the file; and stops for now, at a batch.
  void noteWriting(const Key& key, Original& file);
  void settleAll();
  // Entries are staged, then flushed before the change that they cover.
  void stage(journal::Entry entry, std::size_t dataLength = 0,
             const std::function<void(std::span<std::uint8_t>)>& fill = {});
  // Writes what is staged; with a sync, then the header that counts it.
  void flush();
  void writeStaged();
  void create();
  void forget();

  FileSystem& files_;
  SystemCalls& system_;
  std::string gameDirectory_;
  std::string currentDirectory_;
  bool begun_ = false;
  JournalStage stage_ = JournalStage::clean;
  journal::EntrySequence rule_;
  std::array<std::map<std::string, Original, std::less<>>, 2> originals_;  // by Place, then folded name
  // The same, found again for every write through the file's slot.
  std::unordered_map<const FileSlot*, Original*> bySlot_;
  std::uint32_t settles_ = 0;
  std::vector<journal::Entry> entries_;  // on the disk, in order
  std::optional<File> journal_;
  std::int64_t journalSize_;             // written so far
  std::uint32_t entriesWritten_ = 0;
  std::uint32_t batch_ = 0;
  std::vector<std::uint8_t> pending_;
  std::vector<journal::Entry> pendingEntries_;
  bool recordedCurrentDirectory_ = false;
  bool unsynced_ = false;  // entries written since the last sync
};

}  // namespace zorvik
