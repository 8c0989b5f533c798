#pragma once

#include <string>
#include <vector>

#include "journal/journal_entry.h"
#include "platform/file_system.h"

namespace zorvik::journal {

// What a file that a cut-off commit was writing holds now, judged by its
// bytes alone. entries are the journal's entries of this one file, in
// order; the originals' data is read from journal.
//
// Each piece of the commit's new bytes (cut at kBlockSize) must hold what
// the game had there (zeros past the file's old end: not yet written) or the
// turn's bytes (by their checksum), and the file's size must lie between its
// old size and the one the turn left. Returns "" when it does; else, in
// words, every piece that holds anything else, or the size.
std::string foundInWrittenFile(FileSystem& files, const std::string& directory, const std::string& name,
                               const std::vector<const Entry*>& entries, File& journal);

}  // namespace zorvik::journal
