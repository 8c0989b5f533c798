#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "journal/journal_entry.h"
#include "platform/file.h"

namespace zorvik::journal {

// What a journal file holds, and whether it can be believed. The header
// counts entries that were synced before it was written; those must all be
// there and whole, or the journal cannot be trusted. Past them lie the
// entries written since (the last batch, when a cut came before its header
// reached the disk, and what the run noted of its files after it): whole
// ones count, and the first that is not whole ends the journal. That one
// was cut off while it was written, so its change never happened.
struct JournalContents {
  std::uint16_t version = 0;
  std::vector<Entry> entries;  // every whole entry, in order
  std::size_t counted = 0;     // how many of them the header counts
  // Where the whole entries end: a mark is appended here.
  std::int64_t wholeEnd = 0;
  bool tornTail = false;         // bytes past the last whole entry
  // "" when the journal can be trusted, else what is wrong with it.
  std::string problem;
};

// Raises a RunFailure only when the file cannot be read.
JournalContents readJournal(File& file);

}  // namespace zorvik::journal
