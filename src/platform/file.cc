#include "platform/file.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/failure_numbers.h"
#include "platform/run_failure.h"

namespace zorvik {

File::File(SystemCalls& system, int descriptor, Opening opening, ChangeObserver* observer)
    : system_(&system), descriptor_(descriptor), directory_(std::move(opening.directory)),
      name_(std::move(opening.entry)), path_(directory_ + name_), access_(opening.access),
      refusal_(opening.refusal), size_(opening.size), observer_(observer) {}

File::File(File&& other) noexcept
    : system_(other.system_), descriptor_(std::exchange(other.descriptor_, -1)),
      directory_(std::move(other.directory_)), name_(std::move(other.name_)), path_(std::move(other.path_)),
      access_(other.access_), refusal_(other.refusal_), size_(other.size_), observer_(other.observer_) {}

File& File::operator=(File&& other) noexcept {
  if (this == &other) return *this;
  if (descriptor_ >= 0) system_->close(descriptor_);
  system_ = other.system_;
  descriptor_ = std::exchange(other.descriptor_, -1);
  directory_ = std::move(other.directory_);
  name_ = std::move(other.name_);
  path_ = std::move(other.path_);
  access_ = other.access_;
  refusal_ = other.refusal_;
  size_ = other.size_;
  observer_ = other.observer_;
  return *this;
}

File::~File() {
  if (descriptor_ >= 0) system_->close(descriptor_);
}

void File::checkPosition(std::int64_t offset, const char* operation) const {
  if (offset < 0) {
    throw RunFailure(failure::kBadPosition, std::string("cannot ") + operation + " " + path_ +
                                                " at byte position " + std::to_string(offset + 1) +
                                                ": positions start at 1");
  }
}

// On a file that the rights fallback opened for one direction only, the system
// blames the descriptor (EBADF, or EINVAL when cutting); the cause is why the
// full access was refused, and the host should read that.
void File::fail(const char* operation, int error, OpenAccess needed) const {
  bool wrongDirection = access_ != OpenAccess::readWrite && access_ != needed;
  if (wrongDirection && (error == EBADF || error == EINVAL)) {
    std::string cause = refusal_ == EROFS ? "read-only file system"
                        : access_ == OpenAccess::readOnly ? "the file allows reading only"
                                                          : "the file allows writing only";
    throw RunFailure(failure::kAccessDenied, std::string("cannot ") + operation + " " + path_ + ": " + cause);
  }
  throw RunFailure(failure::numberForErrno(error),
                   std::string("cannot ") + operation + " " + path_ + ": " + system_->describe(error));
}

std::size_t File::read(std::int64_t offset, std::span<std::uint8_t> buffer) {
  checkPosition(offset, "read");
  SystemCalls::Result result = system_->readAt(descriptor_, buffer.data(), buffer.size(), offset);
  if (!result.ok()) fail("read", result.error, OpenAccess::readOnly);
  auto got = static_cast<std::size_t>(result.value);
  std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(got), buffer.end(), std::uint8_t{0});
  return got;
}

void File::write(std::int64_t offset, std::span<const std::uint8_t> bytes) {
  checkPosition(offset, "write");
  if (observer_ != nullptr) observer_->beforeWrite(*this, offset, bytes.size());
  SystemCalls::Result result = system_->writeAt(descriptor_, bytes.data(), bytes.size(), offset);
  if (!result.ok()) fail("write", result.error, OpenAccess::writeOnly);
  if (!bytes.empty()) size_ = std::max(size_, offset + static_cast<std::int64_t>(bytes.size()));
}

void File::cutTo(std::int64_t size) {
  if (observer_ != nullptr) observer_->beforeCut(*this, size);
  SystemCalls::Result result = system_->truncate(descriptor_, size);
  if (!result.ok()) fail("shorten", result.error, OpenAccess::writeOnly);
  size_ = size;
}

void File::sync() {
  SystemCalls::Result result = system_->sync(descriptor_);
  if (!result.ok()) fail("sync", result.error, OpenAccess::writeOnly);
}

void File::close() {
  if (descriptor_ < 0) return;
  SystemCalls::Result result = system_->close(std::exchange(descriptor_, -1));
  if (!result.ok()) {
    throw RunFailure(failure::numberForErrno(result.error),
                     "cannot close " + path_ + ": " + system_->describe(result.error));
  }
}

}  // namespace zorvik
