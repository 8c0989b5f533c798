#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zorvik {

// The names of one directory as listed once, kept up to date by whoever lists
// it: which names are there as written, and which entry stands for a name
// ignoring ASCII letter case (the first of them in byte order). Both are
// answered without going through the names again, since a turn asks
// thousands of times.
class DirectoryListing {
 public:
  explicit DirectoryListing(const std::vector<std::string>& names);

  bool contains(const std::string& name) const;
  std::optional<std::string> caseVariant(std::string_view name) const;
  // The entry that a run opens for name: the name itself, else its case variant.
  std::optional<std::string> entryFor(std::string_view name) const;
  void add(const std::string& name);
  void remove(const std::string& name);

 private:
  // The names of one form ignoring case: the first in byte order, and the
  // others (nearly always none, so a listing costs one entry per name).
  struct Form {
    std::string first;
    std::vector<std::string> others;
  };

  static std::string folded(std::string_view name);

  std::unordered_map<std::string, Form> forms_;
};

}  // namespace zorvik
