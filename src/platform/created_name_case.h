#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/platform_conventions.h"

namespace zorvik {

class FileSystem;

// How a new file of a directory is named where the file system tells letter
// cases apart. Other programs there open a file under one spelling only, so
// a new file takes the case of the files that are there already, not the
// case in which the program writes its names.
//
// A name with a partner takes the partner's case when the partner is there;
// otherwise the name takes the case of the entry that stands for leader; with
// neither there, capitals. An entry counts as lower case only when it holds
// no capital letter at all: the case of "Pdata.hst" is capitals.
struct CreatedNameCase {
  std::string_view leader;
  // Files written together, which a reader must find under one spelling.
  std::span<const std::pair<std::string_view, std::string_view>> partners;
};

// The entry to create in directory for name, which no entry stands for. In
// a style whose file system ignores letter case, name as it is.
std::string createdEntry(FileSystem& files, const std::string& directory, std::string_view name,
                         const CreatedNameCase& rule, PathStyle style = kNativePaths);

}  // namespace zorvik
