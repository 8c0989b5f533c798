#pragma once

#include <string>

#include "commands/shell/tool_services.h"

namespace zorvik::tools {

// The host's ways out of a journal that the next turn will not undo on its
// own (one that cannot be trusted, or whose files changed since the cut-off
// run). Both say first what the journal holds, hold the game's lock, and
// return the exit status; directory is "" or ends in a separator.

// Keeps the game as it is now: moves ZORVIK.JNL to the first free name of
// ZORVIK.J01 ... ZORVIK.J99. Nothing is ever deleted; with every name taken,
// nothing changes.
int setAsideJournal(const std::string& directory, ToolServices& services);

// Puts back what the cut-off turn changed, even in files that changed since,
// then removes the journal.
int undoJournal(const std::string& directory, ToolServices& services);

}  // namespace zorvik::tools
