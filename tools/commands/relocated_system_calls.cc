#include "commands/relocated_system_calls.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "platform/byte_text.h"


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
bool sameName(char a, char b) {
#ifdef _WIN32
  // Windows names ignore case, and either separator will do.
  if (isSeparator(a) && isSeparator(b)) return true;
  return asciiLower(a) == asciiLower(b);
#else
  return a == b;
#endif
}

bool startsWith(const std::string& text, const std::string& start, std::size_t length) {
  if (text.size() < length) return false;
  for (std::size_t at = 0; at < length; ++at) {
    if (!sameName(text[at], start[at])) return false;
  }
  return true;
}

bool within(const std::string& path, const std::string& directory) {
  if (startsWith(path, directory, directory.size())) return true;
  return path.size() + 1 == directory.size() && startsWith(directory, path, path.size());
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
