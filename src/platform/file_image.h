#pragma once

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "platform/file.h"

namespace zorvik {

// One file of a turn between its first use and the commit: the descriptor
// that first use opened, held to the end, the bytes the file had then (read
// once and kept when the file is small, read where asked when it is large)
// and the bytes the run wrote over them. Every phase reads and writes here,
// so each sees what the phases before it wrote; the disk sees the run's
// bytes only at the commit.
class FileImage {
 public:
  // Files up to this size are read whole at their first read: every host
  // file of a game. The log and a large outbox are not, and keep only what
  // the run appends.
  static constexpr std::int64_t kReadWhole = 128 * 1024;
  // The unit a disk writes whole: a power cut leaves each such block of a
  // file as it was before a write or as the write left it.
  static constexpr std::int64_t kWholeWrite = 512;

  explicit FileImage(File disk);
  // A file the run found missing: empty until the commit creates it as
  // disk, a File without a descriptor until then.
  enum class Missing { yes };
  FileImage(File placeholder, Missing);
  bool toCreate() const { return toCreate_; }
  void created(File disk);
  FileImage(const FileImage&) = delete;
  FileImage& operator=(const FileImage&) = delete;

  std::size_t read(std::int64_t offset, std::span<std::uint8_t> buffer);
  void write(std::int64_t offset, std::span<const std::uint8_t> bytes);
  void cutTo(std::int64_t size);
  void writeLeadLast(std::int64_t length) { leadLast_ = std::max(leadLast_, length); }
  std::int64_t size() const { return size_; }
  bool changed() const { return toCreate_ || !written_.empty() || size_ != foundSize_ || kept_ != foundSize_; }

  // What commit() will do; points into the image.
  PlannedChange plan();
  // Puts what the run changed on the disk, through the held descriptor,
  // and waits until it is there.
  void commit();
  // Closes the descriptor; what was not committed is dropped.
  void close();
  // Drops the descriptor and the changes without a word: after a failure.
  void release() noexcept;

  File& disk() { return disk_; }

 private:
  void readFound(std::int64_t offset, std::span<std::uint8_t> buffer);

  File disk_;
  std::int64_t foundSize_;
  // Bytes [0, kept_) still hold what the file had; a cut ends them early.
  std::int64_t kept_;
  std::int64_t size_;
  std::optional<std::vector<std::uint8_t>> found_;
  // What the run wrote, by offset: disjoint extents that never touch.
  std::map<std::int64_t, std::vector<std::uint8_t>> written_;
  // Bytes [0, leadLast_) go to the disk after the rest, with a sync between
  // unless all the run wrote lies in the file's first whole-write unit.
  std::int64_t leadLast_ = 0;
  bool toCreate_ = false;
};

}  // namespace zorvik
