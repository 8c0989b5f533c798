#pragma once

#include <string>

#include "journal/journal_inspection.h"
#include "journal/journal_reader.h"
#include "journal/journal_undo.h"

namespace zorvik::journal {

// Reads the open journal and judges it against the files it names, as
// inspectJournal does; leaves what it read in contents and places for an
// undo to act on.
JournalInspection judge(FileSystem& files, const std::string& gameDirectory, File& journal,
                        JournalContents& contents, UndoPlaces& places);

}  // namespace zorvik::journal
