#pragma once

#include <string>
#include <vector>

#include "gamefiles/game_reader.h"
#include "platform/system_calls.h"

namespace zorvik::tools {

// Copies a game's entries as the turn meets them: files with their bytes,
// time and mode (with the owner's read and write added, as the real file's
// rights are asked of the real file), a file this user cannot read as an
// empty stand-in, directories as empty directories, a FIFO or device as a
// FIFO, a link to a file as that file, a link that loops as a link that
// loops, and a link that leads nowhere as one that leads nowhere inside the
// folder elsewhere. A signal stops it between pieces (InterruptionGuard).
class GameCopier {
 public:
  GameCopier(SystemCalls& system, std::string elsewhere) : system_(system), elsewhere_(std::move(elsewhere)) {}

  // entries of from (whose absolute path is realDirectory) into to; both
  // directories end in a separator.
  void copy(GameReader& from, const std::string& realDirectory, const std::vector<std::string>& entries,
            const std::string& to);

 private:
  SystemCalls& system_;
  std::string elsewhere_;
  int linksElsewhere_ = 0;
};

}  // namespace zorvik::tools
