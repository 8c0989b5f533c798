#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/system_calls.h"

namespace zorvik::testing {

// Calls (a double of the seam) with enter() before each call and leave()
// after it, for a test that must act at a given call whatever it is: kill
// the process there, or change its rights for that call alone.
template <typename Calls>
class AroundEveryCall : public Calls {
 public:
  using Calls::Calls;
  using Result = SystemCalls::Result;
  using Status = SystemCalls::Status;

  Result open(const std::string& path, OpenAccess access, bool create) override {
    Around around(*this);
    return Calls::open(path, access, create);
  }
  Status status(int fd) override {
    Around around(*this);
    return Calls::status(fd);
  }
  Result readAt(int fd, std::uint8_t* buffer, std::size_t count, std::int64_t offset) override {
    Around around(*this);
    return Calls::readAt(fd, buffer, count, offset);
  }
  Result writeAt(int fd, const std::uint8_t* buffer, std::size_t count, std::int64_t offset) override {
    Around around(*this);
    return Calls::writeAt(fd, buffer, count, offset);
  }
  Result truncate(int fd, std::int64_t size) override {
    Around around(*this);
    return Calls::truncate(fd, size);
  }
  Result sync(int fd) override {
    Around around(*this);
    return Calls::sync(fd);
  }
  Result close(int fd) override {
    Around around(*this);
    return Calls::close(fd);
  }
  Result remove(const std::string& path) override {
    Around around(*this);
    return Calls::remove(path);
  }
  Result rename(const std::string& from, const std::string& to) override {
    Around around(*this);
    return Calls::rename(from, to);
  }
  Result listDirectory(const std::string& directory, std::vector<std::string>& names) override {
    Around around(*this);
    return Calls::listDirectory(directory, names);
  }
  Result syncDirectory(const std::string& directory) override {
    Around around(*this);
    return Calls::syncDirectory(directory);
  }
  Result lockDirectory(const std::string& directory) override {
    Around around(*this);
    return Calls::lockDirectory(directory);
  }
  Result unlock(int handle) override {
    Around around(*this);
    return Calls::unlock(handle);
  }
  Result modificationTime(const std::string& path) override {
    Around around(*this);
    return Calls::modificationTime(path);
  }
  Result setTimes(int fd, FileTimes times) override {
    Around around(*this);
    return Calls::setTimes(fd, times);
  }
  Result sameDirectory(const std::string& one, const std::string& other) override {
    Around around(*this);
    return Calls::sameDirectory(one, other);
  }
  Result isSymbolicLink(const std::string& path) override {
    Around around(*this);
    return Calls::isSymbolicLink(path);
  }
  Result currentDirectory(std::string& path) override {
    Around around(*this);
    return Calls::currentDirectory(path);
  }

 protected:
  virtual void enter() {}
  virtual void leave() {}

 private:
  class Around {
   public:
    explicit Around(AroundEveryCall& calls) : calls_(calls) { calls_.enter(); }
    Around(const Around&) = delete;
    Around& operator=(const Around&) = delete;
    ~Around() { calls_.leave(); }

   private:
    AroundEveryCall& calls_;
  };
};

}  // namespace zorvik::testing
