#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"

namespace zorvik {

// Whether a recovery puts files back that changed since the cut-off run.
enum class RecoveryMode {
  onlyWhenUntouched,    // what a run does at its start: it refuses
  evenWhenChangedSince  // what the host asks for, knowing later changes go
};

// What start-up does when it finds a journal: puts the game back as the
// journal says and removes it. Returns false when there was no journal.
// Raises a RunFailure, before it changes anything, when the journal cannot be
// trusted or (in the first mode) a file it names changed since; and when the
// undo fails. The journal then stays. Times that could not be put back do
// not fail it: they are added to timesNotPutBack, when given, in words.
bool undoInterruptedTurn(FileSystem& files, const std::string& gameDirectory,
                         RecoveryMode mode = RecoveryMode::onlyWhenUntouched,
                         std::vector<std::string>* timesNotPutBack = nullptr);

}  // namespace zorvik
