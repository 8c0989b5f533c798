#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/system_calls.h"

namespace zorvik {

class File;
class FileImage;

// What a run knows of one file between its opens: the path, and its size
// while no failure has made it uncertain (-1). A FileSystem keeps one for
// every file it opened, for as long as it lives.
struct FileSlot {
  std::string path;
  std::size_t nameStart = 0;  // where the entry's name begins in path
  std::int64_t size = -1;
  // The file's times when its size was last asked.
  FileTimes times;
  // The run's image of the file, when its FileSystem holds images; owned
  // by the FileSystem.
  FileImage* image = nullptr;
  // What the commit will do to the entry, made so far only in the run's
  // view: removed (a lookup finds nothing), or the target of a rename.
  enum class Pending { none, removed, renamedHere };
  Pending pending = Pending::none;
};

// What a commit is about to do to one file: cut it to keptEnd when that is
// short of its size, write each run of new bytes, and leave it finalSize
// bytes long.
struct PlannedChange {
  File* file = nullptr;  // the file on the disk: not there yet when creates is set
  bool creates = false;
  std::int64_t keptEnd = 0;
  std::vector<std::pair<std::int64_t, std::span<const std::uint8_t>>> writes;
  std::int64_t finalSize = 0;
};

// What a commit is about to do to a directory entry, before it writes any
// file: remove it, or rename it to newEntry, replacing the file of that
// name if there is one.
struct PlannedEntryChange {
  enum class Kind { remove, rename };
  Kind kind = Kind::remove;
  std::string directory;
  std::string entry;
  std::string newEntry;
  File* file = nullptr;      // the entry's file, open: its bytes and times as first found
  File* replaced = nullptr;  // a rename's target, open, when there is one
};

// Told of every change to a file before it is made, so that a journal can
// keep what it takes to undo it. It may raise a RunFailure to stop the change.
class ChangeObserver {
 public:
  virtual ~ChangeObserver() = default;
  // Before a commit: every change it will make, all at once, the entries it
  // removes and renames first; the single writes and cuts are told as well
  // when they come.
  virtual void beforeCommit(std::span<const PlannedChange> changes, std::span<const PlannedEntryChange> entries) = 0;
  virtual void beforeWrite(File& file, std::int64_t offset, std::size_t length) = 0;
  virtual void beforeCut(File& file, std::int64_t size) = 0;
  // Entries are names as they stand (or will stand) in directory.
  virtual void beforeCreate(const std::string& directory, const std::string& entry) = 0;
  virtual void beforeRemove(const std::string& directory, const std::string& entry) = 0;
  virtual void beforeRename(const std::string& directory, const std::string& fromEntry,
                            const std::string& toEntry) = 0;
};

// An open file with the run's semantics: reads past the end yield zero bytes,
// writes past the end extend the file, nothing ever shortens it, and every
// failure is raised as a RunFailure naming the file.
class File {
 public:
  // access is what the open was granted: the rights fallback can leave a file
  // that reads or writes only, refused for the reason in refusal. size is the
  // file's size at the open; the run is the only writer while it holds the
  // game's lock, so it is kept up to date here, and told to slot at the close
  // so that a later open of the same file need not ask for it.
  File(SystemCalls& system, int descriptor, FileSlot& slot, OpenAccess access, int refusal, std::int64_t size,
       ChangeObserver* observer = nullptr);
  // A handle on the run's image of a file: every call goes to the image,
  // and close() leaves it and its descriptor to the commit.
  explicit File(FileImage& image);
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  ~File();

  // Fills buffer from offset; what lies beyond the end of the file reads as
  // zeros. Returns the number of bytes that came from the file.
  std::size_t read(std::int64_t offset, std::span<std::uint8_t> buffer);
  void write(std::int64_t offset, std::span<const std::uint8_t> bytes);
  // The same over the bytes of records (std::as_bytes of a span of them).
  std::size_t read(std::int64_t offset, std::span<std::byte> buffer);
  void write(std::int64_t offset, std::span<const std::byte> bytes);
  std::int64_t size() const;
  // The first length bytes count or point at the rest of the file (the
  // outbox index's count): a commit writes them last, once the rest is on
  // the disk, so that they never count what a power cut lost. Nothing for a
  // file written at once.
  void writeLeadLast(std::int64_t length);
  // The one way to shorten a file; only a damaged state file of the add-on's
  // own is ever cut.
  void cutTo(std::int64_t size);
  // Waits until what was written is on the disk.
  void sync();
  // Puts back both times, as an undo does: what the system refuses (a group
  // member who does not own the file, a file system that keeps no times) is
  // returned in words, not raised, for a time is no reason to leave a game
  // half put back.
  std::string putBackTimes(FileTimes times);
  // Closing can report a delayed write error, so callers close explicitly;
  // the destructor only cleans up after a failure.
  void close();

  const std::string& path() const { return slot_->path; }
  std::string_view directory() const { return std::string_view(slot_->path).substr(0, slot_->nameStart); }
  std::string_view name() const { return std::string_view(slot_->path).substr(slot_->nameStart); }
  const FileSlot* slot() const { return slot_; }
  // The times the file had when the run first opened it, before any change
  // of its own: asked once with its size.
  FileTimes timesAtFirstOpen() const { return slot_->times; }
  OpenAccess access() const { return access_; }

  // Refuses a negative position (failure 63), as every read and write does.
  void checkPosition(std::int64_t offset, const char* operation) const;
  // Fails a change to a file this descriptor may only read, in the words
  // and with the number the system's refusal of it would give.
  [[noreturn]] void refuse(const char* operation) const;
  // Closes without a word, after a failure.
  void release() noexcept;

 private:
  [[noreturn]] void fail(const char* operation, int error, OpenAccess needed) const;

  SystemCalls* system_;
  int descriptor_;
  FileSlot* slot_;
  OpenAccess access_;
  int refusal_;
  std::int64_t size_;
  ChangeObserver* observer_;
  FileImage* image_ = nullptr;
};

}  // namespace zorvik
