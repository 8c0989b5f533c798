#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/system_calls.h"

namespace zorvik {

// Another SystemCalls with every call passed on unchanged, and the path each
// open descriptor and lock handle was opened by. A double that changes a few
// calls derives from this and overrides only those, so that a call added to
// the seam reaches every double at once and no double keeps its own map.
//
// The map holds the path as it was handed on (after a derived class changed
// it); a descriptor leaves it at close or unlock whatever they return, as
// the system releases it in any case.
class ForwardingSystemCalls : public SystemCalls {
 public:
  explicit ForwardingSystemCalls(SystemCalls& next) : next_(&next) {}
  explicit ForwardingSystemCalls(std::unique_ptr<SystemCalls> next) : owned_(std::move(next)), next_(owned_.get()) {}

  Result open(const std::string& path, OpenAccess access, bool create) override;
  Status status(int fd) override { return next_->status(fd); }
  Result readAt(int fd, std::uint8_t* buffer, std::size_t count, std::int64_t offset) override {
    return next_->readAt(fd, buffer, count, offset);
  }
  Result writeAt(int fd, const std::uint8_t* buffer, std::size_t count, std::int64_t offset) override {
    return next_->writeAt(fd, buffer, count, offset);
  }
  Result truncate(int fd, std::int64_t size) override { return next_->truncate(fd, size); }
  Result sync(int fd) override { return next_->sync(fd); }
  Result close(int fd) override;
  Result remove(const std::string& path) override { return next_->remove(path); }
  Result rename(const std::string& from, const std::string& to) override { return next_->rename(from, to); }
  Result listDirectory(const std::string& directory, std::vector<std::string>& names) override {
    return next_->listDirectory(directory, names);
  }
  Result syncDirectory(const std::string& directory) override { return next_->syncDirectory(directory); }
  Result lockDirectory(const std::string& directory) override;
  Result unlock(int handle) override;
  Result modificationTime(const std::string& path) override { return next_->modificationTime(path); }
  Result setTimes(int fd, FileTimes times) override { return next_->setTimes(fd, times); }
  Result sameDirectory(const std::string& one, const std::string& other) override {
    return next_->sameDirectory(one, other);
  }
  Result isSymbolicLink(const std::string& path) override { return next_->isSymbolicLink(path); }
  Result currentDirectory(std::string& path) override { return next_->currentDirectory(path); }
  std::string describe(int error) override { return next_->describe(error); }

 protected:
  SystemCalls& next() { return *next_; }
  // The path that descriptor or handle was opened by; empty when it is not
  // open here.
  std::string pathOf(int fd) const;

 private:
  std::unique_ptr<SystemCalls> owned_;
  SystemCalls* next_;
  std::map<int, std::string> paths_;
};

}  // namespace zorvik
