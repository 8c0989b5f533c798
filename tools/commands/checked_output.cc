#include "commands/checked_output.h"

#include <cerrno>

namespace zorvik::tools {

void CheckedOutput::failWith(int error) {
  if (error_ == 0) error_ = error;
}

void CheckedOutput::noteFailure() {
  // errno still holds the failing write's reason; a stream library that
  // left none still failed.
  failWith(errno != 0 ? errno : EIO);
}

CheckedOutput::int_type CheckedOutput::overflow(int_type c) {
  if (error_ != 0) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  errno = 0;
  if (std::fputc(traits_type::to_char_type(c), file_) == EOF) {
    noteFailure();
    return traits_type::eof();
  }
  return c;
}

std::streamsize CheckedOutput::xsputn(const char* text, std::streamsize count) {
  if (error_ != 0 || count <= 0) return 0;
  errno = 0;
  std::size_t written = std::fwrite(text, 1, static_cast<std::size_t>(count), file_);
  if (written != static_cast<std::size_t>(count)) noteFailure();
  return static_cast<std::streamsize>(written);
}

int CheckedOutput::sync() {
  if (error_ != 0) return -1;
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
  return status == kSucceeded ? kFailed : status;
}

}  // namespace zorvik::tools
