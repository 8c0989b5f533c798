#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/system_calls.h"

namespace zorvik {

class File;

// Told of every change to a file before it is made, so that a journal can
// keep what it takes to undo it. It may raise a RunFailure to stop the change.
class ChangeObserver {
 public:
  virtual ~ChangeObserver() = default;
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
  // What an open found out. access is what it was granted: the rights
  // fallback can leave a file that reads or writes only, refused for the
  // reason in refusal. size is the file's size at the open; the run is the
  // only writer while it holds the game's lock, so the size is kept up to
  // date here instead of being asked for again.
  struct Opening {
    std::string directory;
    std::string entry;  // the name as it stands in directory
    OpenAccess access = OpenAccess::readWrite;
    int refusal = 0;
    std::int64_t size = 0;
  };

  File(SystemCalls& system, int descriptor, Opening opening, ChangeObserver* observer = nullptr);
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  ~File();

  // Fills buffer from offset; what lies beyond the end of the file reads as
  // zeros. Returns the number of bytes that came from the file.
  std::size_t read(std::int64_t offset, std::span<std::uint8_t> buffer);
  void write(std::int64_t offset, std::span<const std::uint8_t> bytes);
  std::int64_t size() const { return size_; }
  // The one way to shorten a file; only a damaged state file of the add-on's
  // own is ever cut.
  void cutTo(std::int64_t size);
  // Waits until what was written is on the disk.
  void sync();
  // Closing can report a delayed write error, so callers close explicitly;
  // the destructor only cleans up after a failure.
  void close();

  const std::string& path() const { return path_; }
  const std::string& directory() const { return directory_; }
  const std::string& name() const { return name_; }
  OpenAccess access() const { return access_; }

 private:
  void checkPosition(std::int64_t offset, const char* operation) const;
  [[noreturn]] void fail(const char* operation, int error, OpenAccess needed) const;

  SystemCalls* system_;
  int descriptor_;
  std::string directory_;
  std::string name_;
  std::string path_;
  OpenAccess access_;
  int refusal_;
  std::int64_t size_;
  ChangeObserver* observer_;
};

}  // namespace zorvik
