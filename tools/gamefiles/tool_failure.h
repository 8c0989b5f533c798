#pragma once

#include <stdexcept>
#include <string>

namespace zorvik::tools {

// Why a tool cannot go on: a game file that is missing, unreadable or
// damaged, or a directory that is not there. what() names the file and the
// cause; the tool prints it and ends with status 1.
class ToolFailure : public std::runtime_error {
 public:
  explicit ToolFailure(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace zorvik::tools
