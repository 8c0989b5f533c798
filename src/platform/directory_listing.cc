#include "platform/directory_listing.h"

#include <algorithm>
#include <utility>

#include "platform/byte_text.h"

namespace zorvik {

DirectoryListing::DirectoryListing(const std::vector<std::string>& names) {
  forms_.reserve(names.size());
  for (const std::string& name : names) add(name);
}

std::string DirectoryListing::folded(std::string_view name) {
  return asciiLowered(name);
}

bool DirectoryListing::contains(const std::string& name) const {
  auto form = forms_.find(folded(name));
  if (form == forms_.end()) return false;
  const Form& names = form->second;
  return names.first == name || std::find(names.others.begin(), names.others.end(), name) != names.others.end();
}

std::optional<std::string> DirectoryListing::caseVariant(std::string_view name) const {
  auto form = forms_.find(folded(name));
  if (form == forms_.end()) return std::nullopt;
  return form->second.first;
}

std::optional<std::string> DirectoryListing::entryFor(std::string_view name) const {
  std::string exact(name);
  if (contains(exact)) return exact;
  return caseVariant(name);
}

void DirectoryListing::add(const std::string& name) {
  auto [form, added] = forms_.try_emplace(folded(name));
  Form& names = form->second;
  if (added) {
    names.first = name;
    return;
  }
  if (names.first == name || std::find(names.others.begin(), names.others.end(), name) != names.others.end()) return;
  if (name < names.first) {
    names.others.push_back(std::exchange(names.first, name));
  } else {
    names.others.push_back(name);
  }
}

void DirectoryListing::remove(const std::string& name) {
  auto form = forms_.find(folded(name));
  if (form == forms_.end()) return;
  Form& names = form->second;
  if (names.first != name) {
    std::erase(names.others, name);
    return;
  }
  if (names.others.empty()) {
    forms_.erase(form);
    return;
  }
  // The first of the others takes its place.
  auto next = std::min_element(names.others.begin(), names.others.end());
  names.first = std::move(*next);
  names.others.erase(next);
}

}  // namespace zorvik
