#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/created_name_case.h"
#include "platform/directory_listing.h"
#include "platform/file.h"
#include "platform/system_calls.h"

namespace zorvik {

// Files by name within a directory, as the run sees them. Names ignore letter
// case, because Linux hosts often write their files in lower case: NAME stands
// for DIR/NAME if that exists, else for the first entry of DIR (in byte order)
// equal to NAME ignoring ASCII case, else for a new DIR/NAME. directory is ""
// (the current directory) or ends in a separator.
//
// The exact name is simply opened; a directory is listed only when a name is
// not there as written, at most once per FileSystem, and the listing is kept
// up to date with the entries that this FileSystem creates, removes and
// renames itself. Once listed, a name that the listing lacks is not tried.
//
// What a file is (a plain file, not a directory or a FIFO) and its size are
// asked at its first open only: while the run holds the game's lock nobody
// else changes its files, so the size at a close is the size at the next
// open.
class FileSystem {
 public:
  // How files opened here reach the disk: at once, or as a turn does, kept
  // as images (file_image.h) from their first open to commitImages(), or
  // never, for a turn run without its commit (a dry run): then removals and
  // renames are held in memory as well, and heldChanges() tells them all.
  enum class Writes { direct, heldToCommit, neverCommitted };

  // observer, when given, is told of every change made through this
  // FileSystem before it is made, for as long as it lives.
  explicit FileSystem(SystemCalls& system, ChangeObserver* observer = nullptr, Writes writes = Writes::direct);
  // Files and the last directory point into it.
  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;
  ~FileSystem();

  // With held writes: makes the removals and renames of the run, then puts
  // every image's changes on the disk, in the order the files were first
  // used, and closes them all. Later opens start anew. With held writes a
  // removal or rename is made in the run's view at once (the name is
  // missing for every later lookup) and on the disk only here, after the
  // observer has heard of everything the commit will do.
  void commitImages();
  // Closes every image without a word, dropping what was not committed:
  // after a failure, before the turn is put back.
  void releaseImages() noexcept;

  // Without a commit: every file the run changed or made, as the commit
  // would write it (pointing into the images, valid until they change or
  // go), and every entry it removed and did not make again (its directory
  // and name).
  struct HeldChanges {
    std::vector<PlannedChange> files;
    std::vector<std::pair<std::string, std::string>> removed;
  };
  HeldChanges heldChanges();

  // Opens for reading and writing, creating a missing file with size 0, as
  // newNames names it when given and as name otherwise. An open refused for
  // lack of rights is retried write-only, then read-only.
  File open(const std::string& directory, std::string_view name, const CreatedNameCase* newNames = nullptr);
  // The same, but a missing file stays missing and gives no File.
  std::optional<File> openExisting(const std::string& directory, std::string_view name);
  // The entry of directory that stands for name, if there is one.
  std::optional<std::string> entryFor(const std::string& directory, std::string_view name);
  // entry is the name of an existing entry as it stands in directory.
  void remove(const std::string& directory, const std::string& entry);
  void rename(const std::string& directory, const std::string& fromEntry, const std::string& toEntry);

  // The entry by its exact name, nothing looked up: for files whose name the
  // program wrote itself. A missing one is created when create is set and
  // otherwise gives no File.
  std::optional<File> openEntry(const std::string& directory, const std::string& entry, bool create);
  // As remove and rename, but an entry that is not there is no failure: the
  // result says whether it was.
  bool removeIfPresent(const std::string& directory, const std::string& entry);
  bool renameIfPresent(const std::string& directory, const std::string& fromEntry, const std::string& toEntry);
  // Waits until what was written to the entry is on the disk; an entry that
  // is not there is no failure. Nothing else is asked of it.
  void syncEntry(const std::string& directory, const std::string& entry);
  // When the entry was last modified, in nanoseconds of the system's clock.
  std::int64_t modificationTime(const std::string& directory, const std::string& entry);
  // Whether the entry is a symbolic link; one that is not there is not.
  bool isSymbolicLink(const std::string& directory, const std::string& entry);
  // Makes the creation, removal and renaming of entries in directory durable.
  void syncDirectory(const std::string& directory);
  // The absolute path of the current directory, ending in a separator.
  std::string currentDirectory();
  // Whether directory is the current directory under another name; one
  // that cannot be looked at is not.
  bool isCurrentDirectory(const std::string& directory);

 private:
  // What is known of one directory: its listing once made, a slot for every
  // file opened in it (stable: Files point into them), and for every name
  // asked for, the slot of the entry that stood for it.
  struct Directory {
    std::optional<DirectoryListing> listing;
    std::unordered_map<std::string, FileSlot> slots;
    std::unordered_map<std::string, FileSlot*> resolved;
  };

  enum class Create { no, yes };
  Directory& directoryOf(const std::string& directory);
  FileSlot& slotOf(Directory& known, const std::string& directory, const std::string& entry);
  // Returns nothing when the file is missing and create is no.
  std::optional<File> openSlot(FileSlot& slot, Create create);
  // The same, the file itself and never an image.
  std::optional<File> openOnDisk(FileSlot& slot, Create create);
  std::optional<File> openPath(const std::string& directory, const std::string& entry, Create create);
  void renameEntry(const std::string& directory, const std::string& fromEntry, const std::string& toEntry,
                   SystemCalls::Result renamed);
  // forName: the name looked for, for the message of a failing listing.
  DirectoryListing& listing(Directory& known, const std::string& directory, std::string_view forName);
  // After the run's own create, remove or rename of entry.
  void noteCreated(const std::string& directory, const std::string& entry);
  void noteRemoved(const std::string& directory, const std::string& entry);
  // Before entry is removed or renamed: its image, if any, goes; what the
  // run wrote to it reaches the disk first when keepWrites is set.
  // Returns whether the image dropped was of a file not yet created.
  enum class Pending { drop, keep };
  bool settleImage(const std::string& directory, const std::string& entry, Pending pending);
  // Creates the file of an image the run found missing.
  void create(FileImage& image);
  // With held writes: the file an entry names, held for the commit: its
  // image taken from the run's view, else opened; nothing when it is not
  // there (or only an image of the run's, dropped).
  std::unique_ptr<FileImage> holdForCommit(Directory& known, const std::string& directory, const std::string& entry);
  bool planRemoval(const std::string& directory, const std::string& entry);
  void planRename(const std::string& directory, const std::string& fromEntry, const std::string& toEntry);
  void makePlannedEntries();
  void forgetPlannedEntries() noexcept;
  // A new empty image for entry, to be created at the commit.
  File holdNew(const std::string& directory, const std::string& entry);
  // Without a commit: a removal or rename as the run would see it after.
  bool holdRemoval(const std::string& directory, const std::string& entry);
  bool holdRename(const std::string& directory, const std::string& fromEntry, const std::string& toEntry);

  SystemCalls& system_;
  ChangeObserver* observer_;
  Writes writes_;
  // In the order of first use.
  std::vector<std::unique_ptr<FileImage>> images_;
  // A removal or rename of the run's, made at the commit, in order.
  struct PlannedEntry {
    PlannedEntryChange change;  // points into the two below
    std::unique_ptr<FileImage> file;
    std::unique_ptr<FileImage> replaced;
  };
  std::vector<PlannedEntry> plannedEntries_;
  std::unordered_map<std::string, Directory> directories_;
  // Without a commit: the paths of entries the run removed, which it no
  // longer finds on the disk.
  std::unordered_set<std::string> removed_;
  // A turn opens thousands of files in one directory: the last one asked for
  // is found without hashing its path again (map entries never move).
  std::pair<const std::string, Directory>* lastDirectory_ = nullptr;
};

}  // namespace zorvik
