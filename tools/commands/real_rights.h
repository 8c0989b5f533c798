#pragma once

#include <string>

#include "platform/system_calls.h"

namespace zorvik::tools {

// What the system would answer this user for a file of the real game,
// found without changing anything: 0, or the errno value a turn's call
// would meet. An existing file or directory is opened for real, through
// system, with the turn's access and without create, and closed again;
// where an open could act (a FIFO, a device) or would create, only the
// rights are asked, of the entry or of the directory that would hold it.
int openRefusal(SystemCalls& system, const std::string& path, OpenAccess access, bool create);

enum class DirectoryUse { read, change };
// Whether this user may list the directory (read) or create, remove and
// rename entries in it (change), on its mount as it is.
int directoryRefusal(const std::string& directory, DirectoryUse use);

}  // namespace zorvik::tools
