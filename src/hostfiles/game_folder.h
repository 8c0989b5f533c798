#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "hostfiles/message_outbox.h"
#include "platform/created_name_case.h"
#include "platform/file_system.h"
#include "platform/folder.h"

namespace zorvik {

// New files of a game take the letter case of the host's: the add-ons beside
// Zorvik on Linux open the host's files in lower case only, and the planet
// file is the one every game has. The two outbox files must be found under
// one spelling, or a reader pairs one program's index with another's texts.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 1> kOutboxFiles{
    {{outbox::kIndexFile, outbox::kTextFile}}};
inline constexpr CreatedNameCase kGameNameCase{"PDATA.HST", kOutboxFiles};

// The game directory: "" (the current directory) or ending in a separator.
inline Folder gameFolder(FileSystem& files, std::string directory) {
  return Folder(files, std::move(directory), &kGameNameCase);
}

}  // namespace zorvik
