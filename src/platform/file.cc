#include "platform/file.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/failure_numbers.h"
#include "platform/file_image.h"
#include "platform/file_owner.h"
#include "platform/run_failure.h"

namespace zorvik {

File::File(SystemCalls& system, int descriptor, FileSlot& slot, OpenAccess access, int refusal, std::int64_t size,
           ChangeObserver* observer)
    : system_(&system), descriptor_(descriptor), slot_(&slot), access_(access), refusal_(refusal), size_(size),
      observer_(observer) {}

File::File(FileImage& image)
    : system_(nullptr), descriptor_(-1), slot_(image.disk().slot_), access_(image.disk().access_),
      refusal_(image.disk().refusal_), size_(0), observer_(nullptr), image_(&image) {}

File::File(File&& other) noexcept
    : system_(other.system_), descriptor_(std::exchange(other.descriptor_, -1)), slot_(other.slot_),
      access_(other.access_), refusal_(other.refusal_), size_(other.size_), observer_(other.observer_),
      image_(other.image_) {}

File& File::operator=(File&& other) noexcept {
  if (this == &other) return *this;
  release();
  system_ = other.system_;
  descriptor_ = std::exchange(other.descriptor_, -1);
  slot_ = other.slot_;
  access_ = other.access_;
  refusal_ = other.refusal_;
  size_ = other.size_;
  observer_ = other.observer_;
  image_ = other.image_;
  return *this;
}

File::~File() { release(); }

// After a failure: the descriptor goes, and so does what is known of the
// file, which the failure may have left otherwise.
void File::release() noexcept {
  if (descriptor_ < 0) return;
  system_->close(std::exchange(descriptor_, -1));
  slot_->size = -1;
}

void File::checkPosition(std::int64_t offset, const char* operation) const {
  if (offset < 0) {
    throw RunFailure(failure::kBadPosition, std::string("cannot ") + operation + " " + slot_->path +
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
    // Who may write it: a run as another user (root, say) may have created it.
    std::string owner = refusal_ == EROFS ? std::string() : ownershipNote(slot_->path);
    throw RunFailure(failure::kAccessDenied, std::string("cannot ") + operation + " " + slot_->path + ": " + cause + owner);
  }
  std::string owned = error == EACCES || error == EPERM ? ownershipNote(slot_->path) : std::string();
  throw RunFailure(failure::numberForErrno(error),
                   std::string("cannot ") + operation + " " + slot_->path + ": " + system_->describe(error) + owned);
}

void File::refuse(const char* operation) const {
  fail(operation, EBADF, OpenAccess::writeOnly);
}

std::int64_t File::size() const { return image_ != nullptr ? image_->size() : size_; }

// Records are bytes that travel unchanged: the same calls serve them.
std::size_t File::read(std::int64_t offset, std::span<std::byte> buffer) {
  return read(offset, std::span(reinterpret_cast<std::uint8_t*>(buffer.data()), buffer.size()));
}

void File::write(std::int64_t offset, std::span<const std::byte> bytes) {
  write(offset, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::size_t File::read(std::int64_t offset, std::span<std::uint8_t> buffer) {
  if (image_ != nullptr) return image_->read(offset, buffer);
  checkPosition(offset, "read");
  SystemCalls::Result result = system_->readAt(descriptor_, buffer.data(), buffer.size(), offset);
  if (!result.ok()) fail("read", result.error, OpenAccess::readOnly);
  auto got = static_cast<std::size_t>(result.value);
  std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(got), buffer.end(), std::uint8_t{0});
  return got;
}

void File::write(std::int64_t offset, std::span<const std::uint8_t> bytes) {
  if (image_ != nullptr) {
    image_->write(offset, bytes);
    return;
  }
  checkPosition(offset, "write");
  if (observer_ != nullptr) observer_->beforeWrite(*this, offset, bytes.size());
  SystemCalls::Result result = system_->writeAt(descriptor_, bytes.data(), bytes.size(), offset);
  if (!result.ok()) fail("write", result.error, OpenAccess::writeOnly);
  if (!bytes.empty()) size_ = std::max(size_, offset + static_cast<std::int64_t>(bytes.size()));
}

void File::writeLeadLast(std::int64_t length) {
  if (image_ != nullptr) image_->writeLeadLast(length);
}

void File::cutTo(std::int64_t size) {
  if (image_ != nullptr) {
    image_->cutTo(size);
    return;
  }
  if (observer_ != nullptr) observer_->beforeCut(*this, size);
  SystemCalls::Result result = system_->truncate(descriptor_, size);
  if (!result.ok()) fail("shorten", result.error, OpenAccess::writeOnly);
  size_ = size;
}

void File::sync() {
  if (image_ != nullptr) {
    image_->disk().sync();
    return;
  }
  SystemCalls::Result result = system_->sync(descriptor_);
  if (!result.ok()) fail("sync", result.error, OpenAccess::writeOnly);
}

std::string File::putBackTimes(FileTimes times) {
  if (image_ != nullptr) return image_->disk().putBackTimes(times);
  SystemCalls::Result result = system_->setTimes(descriptor_, times);
  if (result.ok()) return {};
  return "cannot set the time of " + slot_->path + ": " + system_->describe(result.error);
}

void File::close() {
  if (descriptor_ < 0) return;
  SystemCalls::Result result = system_->close(std::exchange(descriptor_, -1));
  slot_->size = result.ok() ? size_ : -1;
  if (!result.ok()) {
    throw RunFailure(failure::numberForErrno(result.error),
                     "cannot close " + slot_->path + ": " + system_->describe(result.error));
  }
}

}  // namespace zorvik
