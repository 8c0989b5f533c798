#pragma once

#include <optional>
#include <string>

#include "platform/file_system.h"
#include "platform/system_calls.h"

namespace zorvik::tools {

// What a turn's commit would meet that the turn without its commit cannot
// see, for it meets it only once it writes: a symbolic link its journal
// refuses to change, the game directory's rights and attributes where the
// journal is created, renamed and removed, the free space against what the
// commit writes, and the directory of every file it creates. Asked of the
// file system directly, in the order in which the commit would meet them.
struct CommitRefusal {
  int failureNumber = 0;
  std::string cause;  // as the turn's standard error would name the file
};

// changes are the turn's held files; gameDirectory as the run named it.
std::optional<CommitRefusal> commitRefusal(const FileSystem::HeldChanges& changes, const std::string& gameDirectory,
                                           SystemCalls& system);

}  // namespace zorvik::tools
