#include "platform/directory_listing.h"

#include "platform/byte_text.h"

namespace zorvik {

DirectoryListing::DirectoryListing(const std::vector<std::string>& names) {
  for (const std::string& name : names) add(name);
}

std::string DirectoryListing::folded(std::string_view name) {
  return asciiLowered(name);
}

std::optional<std::string> DirectoryListing::caseVariant(std::string_view name) const {
  auto found = firstByFolded_.find(folded(name));
  if (found == firstByFolded_.end()) return std::nullopt;
  return found->second;
}

std::optional<std::string> DirectoryListing::entryFor(std::string_view name) const {
  std::string exact(name);
  if (contains(exact)) return exact;
  return caseVariant(name);
}

void DirectoryListing::add(const std::string& name) {
  if (!names_.insert(name).second) return;
  auto [first, added] = firstByFolded_.try_emplace(folded(name), name);
  if (!added && name < first->second) first->second = name;
}

void DirectoryListing::remove(const std::string& name) {
  if (names_.erase(name) == 0) return;
  std::string key = folded(name);
  auto first = firstByFolded_.find(key);
  if (first == firstByFolded_.end() || first->second != name) return;
  // The first of the others of that form takes its place: rare, so a search.
  firstByFolded_.erase(first);
  for (const std::string& other : names_) {
    if (folded(other) != key) continue;
    auto [kept, added] = firstByFolded_.try_emplace(key, other);
    if (!added && other < kept->second) kept->second = other;
  }
}

}  // namespace zorvik
