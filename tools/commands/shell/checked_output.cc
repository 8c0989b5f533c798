/*
 * Buffers a tool's output in front of a FILE and keeps the first error, so that the exit status
 * can tell whether a write failed. Full buffers go out through empty(); finishOutput() runs last,
 * flushing and turning the stored error into a status.
 */
#include "commands/shell/checked_output.h"

#include <cerrno>

namespace zorvik::tools {

CheckedOutput::CheckedOutput(std::FILE* file) : file_(file) { setp(buffer_.data(), buffer_.data() + buffer_.size()); }

void CheckedOutput::failWith(int error) {
  if (error_ == 0) error_ = error;
}

void CheckedOutput::noteFailure() {
  // errno still holds the failing write's reason; a stream library that
  // left none still failed.
  failWith(errno != 0 ? errno : EIO);
}

bool CheckedOutput::empty() {
  auto count = static_cast<std::size_t>(pptr() - pbase());
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  // After a failure the buffer is emptied without writing, so later output is dropped.
  if (error_ != 0) return false;
  errno = 0;
  if (count > 0 && std::fwrite(buffer_.data(), 1, count, file_) != count) {
    noteFailure();
    return false;
  }
  return true;
}

CheckedOutput::int_type CheckedOutput::overflow(int_type c) {
  if (!empty()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  // The buffer has room again, so this stores c and does not come back here.
  return sputc(traits_type::to_char_type(c));
}

int CheckedOutput::sync() {
  if (!empty()) return -1;
  errno = 0;
  if (std::fflush(file_) != 0) {
    noteFailure();
    return -1;
  }
  return 0;
}

int CheckedOutput::finish() {
  sync();
  if (error_ == 0 && std::ferror(file_) != 0) failWith(EIO);
  return error_;
}

int finishOutput(std::string_view program, int status, CheckedOutput& output, ToolServices& services) {
  services.out.flush();
  int error = output.finish();
  if (error == 0) return status;
  services.err << program << ": write error: " << services.system.describe(error) << "\n";
  // A tool that had already failed keeps its own status.
  return status == kSucceeded ? kFailed : status;
}

}  // namespace zorvik::tools
