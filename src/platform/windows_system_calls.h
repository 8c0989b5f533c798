#pragma once

#include <vector>

#include "platform/system_calls.h"

namespace zorvik {

// The operating system itself, on Windows. Descriptors are small numbers
// standing for the handles that this object keeps; errors are translated
// to errno values.
class WindowsSystemCalls : public SystemCalls {
 public:
  WindowsSystemCalls() = default;
  WindowsSystemCalls(const WindowsSystemCalls&) = delete;
  WindowsSystemCalls& operator=(const WindowsSystemCalls&) = delete;
  ~WindowsSystemCalls() override;

  Result open(const std::string& path, OpenAccess access, bool create) override;
  Status status(int fd) override;
  Result readAt(int fd, std::uint8_t* buffer, std::size_t count, std::int64_t offset) override;
  Result writeAt(int fd, const std::uint8_t* buffer, std::size_t count, std::int64_t offset) override;
  Result truncate(int fd, std::int64_t size) override;
  Result sync(int fd) override;
  Result close(int fd) override;
  Result remove(const std::string& path) override;
  Result rename(const std::string& from, const std::string& to) override;
  Result listDirectory(const std::string& directory, std::vector<std::string>& names) override;
  Result syncDirectory(const std::string& directory) override;
  Result lockDirectory(const std::string& directory) override;
  Result unlock(int handle) override;
  Result modificationTime(const std::string& path) override;
  Result setTimes(int fd, FileTimes times) override;
  Result sameDirectory(const std::string& one, const std::string& other) override;
  Result isSymbolicLink(const std::string& path) override;
  Result currentDirectory(std::string& path) override;
  std::string describe(int error) override;

 private:
  struct Slot {
    void* handle = nullptr;  // nullptr: the descriptor is free
    OpenAccess access = OpenAccess::readWrite;
  };

  int adopt(void* handle, OpenAccess access);
  // The slot of an open descriptor, or nullptr.
  Slot* slotOf(int fd);

  std::vector<Slot> slots_;
};

}  // namespace zorvik
