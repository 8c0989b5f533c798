#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zorvik {

// What the file system would answer a change of a directory's entries,
// asked without making one: a turn's commit meets these only once it
// writes, so zrvtool check asks them beforehand.
struct DirectoryFacts {
  // The errno value that creating, renaming or removing an entry would meet
  // for this user's rights and the mount (0 where they allow it).
  int changeRefusal = 0;
  bool immutable = false;   // no entry is created, renamed or removed
  bool appendOnly = false;  // entries are created, never renamed or removed
  // What this user may still write there, and in what blocks files grow.
  std::optional<std::int64_t> freeBytes;
  std::int64_t blockSize = 4096;
};

// directory is "" (the current directory) or ends in a separator.
DirectoryFacts directoryFacts(const std::string& directory);

// For a symbolic link that leads to nothing: where it leads, absolute, as
// a create through it would make that file. nullopt for anything else.
std::optional<std::string> danglingLinkTarget(const std::string& path);

}  // namespace zorvik
