#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/created_name_case.h"
#include "platform/file.h"
#include "platform/file_system.h"

namespace zorvik {

// One directory as the run uses it: the game directory, or the current
// directory for the one file that falls back to it. This is all that the
// readers and writers of the host's files and the add-on's own files need.
class Folder {
 public:
  // path is "" (the current directory) or ends in a separator. Files that
  // the folder creates are named as newNames says, else as asked for.
  Folder(FileSystem& files, std::string path, const CreatedNameCase* newNames = nullptr)
      : files_(&files), path_(std::move(path)), newNames_(newNames) {}

  File open(std::string_view name) const { return files_->open(path_, name, newNames_); }
  std::optional<File> openExisting(std::string_view name) const { return files_->openExisting(path_, name); }
  std::optional<std::string> entryFor(std::string_view name) const { return files_->entryFor(path_, name); }
  void remove(const std::string& entry) const { files_->remove(path_, entry); }
  void rename(const std::string& fromEntry, const std::string& toEntry) const {
    files_->rename(path_, fromEntry, toEntry);
  }

  // The entry under which a new file for name would be created here.
  std::string entryToCreate(std::string_view name) const {
    return newNames_ != nullptr ? createdEntry(*files_, path_, name, *newNames_) : std::string(name);
  }

  std::int64_t modificationTime(const std::string& entry) const { return files_->modificationTime(path_, entry); }

  const std::string& path() const { return path_; }

 private:
  FileSystem* files_;
  std::string path_;
  const CreatedNameCase* newNames_;
};

}  // namespace zorvik
