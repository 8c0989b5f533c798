#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace zorvik {

// What ZORVIK.JNL in a game directory holds, as a recovery would judge it.
struct JournalInspection {
  bool present = false;  // ZORVIK.JNL is there
  // Whole, of this program's format, and saying only what a turn writes:
  // a recovery may act on it.
  bool trusted = false;
  std::string problem;  // when not trusted: what is wrong with it, in words
  std::size_t wholeEntries = 0;
  bool tornTail = false;  // a last entry cut off while it was written (harmless)
  // The files it names, as paths, in the order it first names them.
  std::vector<std::string> files;
  // Of those, the ones that hold what neither the game had nor the cut-off
  // run wrote: another program's change, or a write torn inside a block.
  std::vector<std::string> changedSince;
  // The same, each path followed by what was found there, in words and in
  // brackets.
  std::vector<std::string> whatChanged;
};

// Reads the journal and the files it names; changes nothing on the disk.
// Raises a RunFailure only when a file cannot be read or looked at.
JournalInspection inspectJournal(FileSystem& files, const std::string& gameDirectory);

}  // namespace zorvik
