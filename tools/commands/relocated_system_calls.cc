#include "commands/relocated_system_calls.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>


namespace zorvik::tools {

namespace {

bool isSeparator(char c) {
#ifdef _WIN32
  return c == '\\' || c == '/';
#else
  return c == '/';
#endif
}

// Whether path is directory itself or lies below it; directory ends in a
// separator. ".." is refused outright: no turn names it, and a path with it
// could lead anywhere.
bool within(const std::string& path, const std::string& directory) {
  if (path.compare(0, directory.size(), directory) == 0) return true;
  return path.size() + 1 == directory.size() && directory.compare(0, path.size(), path) == 0;
}

bool climbs(const std::string& path) {
  for (std::size_t at = path.find(".."); at != std::string::npos; at = path.find("..", at + 1)) {
    bool startsPart = at == 0 || isSeparator(path[at - 1]);
    bool endsPart = at + 2 == path.size() || isSeparator(path[at + 2]);
    if (startsPart && endsPart) return true;
  }
  return false;
}

}  // namespace

RelocatedSystemCalls::RelocatedSystemCalls(SystemCalls& system, std::string folder, std::string current,
                                           std::vector<Move> moves)
    : ForwardingSystemCalls(system), folder_(std::move(folder)), current_(std::move(current)), moves_(std::move(moves)) {
  // The deepest real directory first, so that a game below the current
  // directory goes to its own copy.
  std::stable_sort(moves_.begin(), moves_.end(),
                   [](const Move& a, const Move& b) { return a.real.size() > b.real.size(); });
}

std::optional<std::string> RelocatedSystemCalls::inside(const std::string& path) const {
  if (climbs(path)) return std::nullopt;
  if (path.empty()) return current_;
  if (!std::filesystem::path(path).is_absolute()) return current_ + path;
  if (within(path, folder_)) return path;
  for (const Move& move : moves_) {
    if (!within(path, move.real)) continue;
    if (path.size() < move.real.size()) return move.copy;
    return move.copy + path.substr(move.real.size());
  }
  return std::nullopt;
}

SystemCalls::Result RelocatedSystemCalls::refused() { return {0, EACCES}; }

}  // namespace zorvik::tools
