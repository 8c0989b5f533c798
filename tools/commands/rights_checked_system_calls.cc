#include "commands/rights_checked_system_calls.h"

#include <filesystem>

#include "commands/real_rights.h"
#include "platform/platform_conventions.h"

namespace zorvik::tools {

namespace {

std::string directoryOf(const std::string& path) {
  std::size_t end = path.find_last_of(kNativeSeparators);
  return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

bool exists(const std::string& path) {
  std::error_code unknown;
  return std::filesystem::exists(std::filesystem::symlink_status(path, unknown));
}

}  // namespace

RightsCheckedSystemCalls::RightsCheckedSystemCalls(SystemCalls& system, std::vector<Move> copies)
    : ForwardingSystemCalls(system), copies_(std::move(copies)) {}

std::optional<std::string> RightsCheckedSystemCalls::realOf(const std::string& path) const {
  if (auto changed = standsFor_.find(path); changed != standsFor_.end()) return changed->second;
  for (const Move& move : copies_) {
    if (path.compare(0, move.copy.size(), move.copy) == 0) return move.real + path.substr(move.copy.size());
    // The directory itself, named without its final separator.
    if (path.size() + 1 == move.copy.size() && move.copy.compare(0, path.size(), path) == 0) return move.real;
  }
  return std::nullopt;
}

SystemCalls::Result RightsCheckedSystemCalls::open(const std::string& path, OpenAccess access, bool create) {
  if (std::optional<std::string> real = realOf(path)) {
    if (int refused = openRefusal(next(), *real, access, create)) return {0, refused};
  }
  bool existed = exists(path);
  Result opened = ForwardingSystemCalls::open(path, access, create);
  if (opened.ok() && !existed) becomesOwn(path);
  return opened;
}

SystemCalls::Result RightsCheckedSystemCalls::remove(const std::string& path) {
  if (std::optional<std::string> real = realOf(directoryOf(path))) {
    if (int refused = directoryRefusal(*real, DirectoryUse::change)) return {0, refused};
  }
  Result removed = ForwardingSystemCalls::remove(path);
  if (removed.ok()) becomesOwn(path);
  return removed;
}

SystemCalls::Result RightsCheckedSystemCalls::rename(const std::string& from, const std::string& to) {
  if (std::optional<std::string> real = realOf(directoryOf(from))) {
    if (int refused = directoryRefusal(*real, DirectoryUse::change)) return {0, refused};
  }
  std::optional<std::string> moved = realOf(from);
  Result renamed = ForwardingSystemCalls::rename(from, to);
  if (renamed.ok()) {
    standsFor_[to] = moved;
    becomesOwn(from);
  }
  return renamed;
}

SystemCalls::Result RightsCheckedSystemCalls::listDirectory(const std::string& directory,
                                                           std::vector<std::string>& names) {
  if (std::optional<std::string> real = realOf(directory)) {
    if (int refused = directoryRefusal(*real, DirectoryUse::read)) return {0, refused};
  }
  return ForwardingSystemCalls::listDirectory(directory, names);
}

SystemCalls::Result RightsCheckedSystemCalls::syncDirectory(const std::string& directory) {
  if (std::optional<std::string> real = realOf(directory)) {
    if (int refused = directoryRefusal(*real, DirectoryUse::read)) return {0, refused};
  }
  return ForwardingSystemCalls::syncDirectory(directory);
}

SystemCalls::Result RightsCheckedSystemCalls::lockDirectory(const std::string& directory) {
  if (std::optional<std::string> real = realOf(directory)) {
    if (int refused = directoryRefusal(*real, DirectoryUse::read)) return {0, refused};
  }
  return ForwardingSystemCalls::lockDirectory(directory);
}

SystemCalls::Result RightsCheckedSystemCalls::isSymbolicLink(const std::string& path) {
  std::optional<std::string> real = realOf(path);
  return ForwardingSystemCalls::isSymbolicLink(real ? *real : path);
}

}  // namespace zorvik::tools
