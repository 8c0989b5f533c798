#pragma once

#include <array>
#include <cstdio>
#include <streambuf>
#include <string_view>

#include "commands/shell/tool_services.h"

namespace zorvik::tools {

// A tool's standard output that remembers why it failed. A full disk or a
// closed stream must not end a tool with status 0 and half a JSON document,
// so the tools end the GNU way: everything flushed, then "write error" and
// status 1 when anything written did not arrive.
class CheckedOutput : public std::streambuf {
 public:
  explicit CheckedOutput(std::FILE* file);

  // Marks the output failed from the start (a stream that was closed).
  void failWith(int error);
  bool failed() const { return error_ != 0; }
  // Flushes; the errno value of the first failure, or 0.
  int finish();

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  // Hands what the buffer holds to the file.
  bool empty();
  void noteFailure();

  std::FILE* file_;
  int error_ = 0;
  std::array<char, 64 * 1024> buffer_;
};

// The tool's exit status once its output is finished: status itself, or
// kFailed with "program: write error: ..." on err when the output failed.
int finishOutput(std::string_view program, int status, CheckedOutput& output, ToolServices& services);

}  // namespace zorvik::tools
