/*
 * Replaces the contents of one file, carrying the first error through each step so that the
 * descriptor is closed before anything is thrown.
 */
#include "commands/shell/output_file.h"

#include <cerrno>

#include "gamefiles/tool_failure.h"

namespace zorvik::tools {

void writeOutputFile(SystemCalls& system, const std::string& path, std::string_view text) {
  auto fail = [&](int error) { throw ToolFailure(path + ": " + system.describe(error)); };
  SystemCalls::Result opened = system.open(path, OpenAccess::writeOnly, true);
  if (!opened.ok()) fail(opened.error);
  int fd = static_cast<int>(opened.value);
  SystemCalls::Status status = system.status(fd);
  // The kind is checked before the cut, so an entry that is not a regular file is refused with
  // EISDIR and keeps its contents.
  int error = status.ok() && status.kind != EntryKind::file ? EISDIR : status.error;
  if (error == 0) error = system.truncate(fd, 0).error;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  // A write may take only part of the bytes: when 4 of 10 go in, done is 4 and the next write
  // starts at offset 4.
  for (std::size_t done = 0; error == 0 && done < text.size();) {
    SystemCalls::Result written = system.writeAt(fd, bytes + done, text.size() - done, static_cast<std::int64_t>(done));
    if (!written.ok()) error = written.error;
    else if (written.value <= 0) error = ENOSPC;  // nothing more goes in
    else done += static_cast<std::size_t>(written.value);
  }
  SystemCalls::Result closed = system.close(fd);
  if (error == 0) error = closed.error;
  if (error != 0) fail(error);
}

}  // namespace zorvik::tools
