#include "platform/file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/failure_numbers.h"
#include "platform/run_failure.h"

namespace zorvik {

namespace {

[[noreturn]] void raise(const char* operation, const std::string& path, int error) {
  throw RunFailure(failure::numberForErrno(error),
                   std::string("cannot ") + operation + " " + path + ": " + std::strerror(error));
}

}  // namespace

File::File(SystemCalls& system, int descriptor, std::string path, OpenAccess access)
    : system_(&system), descriptor_(descriptor), path_(std::move(path)), access_(access) {}

File::File(File&& other) noexcept
    : system_(other.system_), descriptor_(std::exchange(other.descriptor_, -1)),
      path_(std::move(other.path_)), access_(other.access_) {}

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
// blames the descriptor (EBADF, or EINVAL when cutting); the cause is the
// file's rights, and the host should read that.
void File::fail(const char* operation, int error, OpenAccess needed) const {
  bool wrongDirection = access_ != OpenAccess::readWrite && access_ != needed;
  if (wrongDirection && (error == EBADF || error == EINVAL)) {
    throw RunFailure(failure::kAccessDenied, std::string("cannot ") + operation + " " + path_ + ": the file allows " +
                                                 (access_ == OpenAccess::readOnly ? "reading" : "writing") + " only");
  }
  raise(operation, path_, error);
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
  SystemCalls::Result result = system_->writeAt(descriptor_, bytes.data(), bytes.size(), offset);
  if (!result.ok()) fail("write", result.error, OpenAccess::writeOnly);
}

std::int64_t File::size() {
  SystemCalls::Result result = system_->fileSize(descriptor_);
  if (!result.ok()) raise("measure", path_, result.error);
  return result.value;
}

void File::cutTo(std::int64_t size) {
  SystemCalls::Result result = system_->truncate(descriptor_, size);
  if (!result.ok()) fail("shorten", result.error, OpenAccess::writeOnly);
}

void File::close() {
  if (descriptor_ < 0) return;
  SystemCalls::Result result = system_->close(std::exchange(descriptor_, -1));
  if (!result.ok()) raise("close", path_, result.error);
}

}  // namespace zorvik
