#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "journal/journal_entry.h"
#include "platform/file.h"

namespace zorvik::journal {

// What a journal file holds, and whether it can be believed. The header
// counts the entries of every batch whose sync completed; those must all be
// there and whole, or the journal cannot be trusted. Past them lie only
// entries whose change never happened (a batch cut off before its header)
// and the records of what the run left of its files since the last batch;
// a last entry cut off while it was written is harmless there.
struct JournalContents {
  std::uint16_t version = 0;
  std::vector<Entry> entries;  // the counted ones, in order
  // The records past the count (writing, settled, undoing), in order.
  std::vector<Entry> laterStates;
  // Where the whole entries end: a mark is appended here.
  std::int64_t wholeEnd = 0;
  std::size_t wholeEntries = 0;  // counted and past the count
  bool tornTail = false;         // bytes past the last whole entry
  // "" when the journal can be trusted, else what is wrong with it.
  std::string problem;
};

// Raises a RunFailure only when the file cannot be read.
JournalContents readJournal(File& file);

}  // namespace zorvik::journal
