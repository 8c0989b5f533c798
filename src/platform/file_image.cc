#include "platform/file_image.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <utility>

namespace zorvik {

FileImage::FileImage(File disk)
    : disk_(std::move(disk)), foundSize_(disk_.size()), kept_(foundSize_), size_(foundSize_) {}

FileImage::FileImage(File placeholder, Missing)
    : disk_(std::move(placeholder)), foundSize_(0), kept_(0), size_(0), toCreate_(true) {}

void FileImage::created(File disk) {
  disk_ = std::move(disk);
  toCreate_ = false;
}

void FileImage::readFound(std::int64_t offset, std::span<std::uint8_t> buffer) {
  if (foundSize_ > kReadWhole) {
    disk_.read(offset, buffer);
    return;
  }
  if (!found_) {
    std::vector<std::uint8_t> whole(static_cast<std::size_t>(foundSize_));
    disk_.read(0, whole);
    found_ = std::move(whole);
  }
  auto from = static_cast<std::size_t>(offset);
  std::copy_n(found_->begin() + static_cast<std::ptrdiff_t>(from), buffer.size(), buffer.begin());
}

std::size_t FileImage::read(std::int64_t offset, std::span<std::uint8_t> buffer) {
  disk_.checkPosition(offset, "read");
  // A descriptor that only writes fails any read, as it would on the disk.
  if (disk_.access() == OpenAccess::writeOnly) return disk_.read(offset, buffer);
  std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
  auto length = static_cast<std::int64_t>(buffer.size());
  std::int64_t end = offset + length;
  if (offset < kept_) {
    std::int64_t foundEnd = std::min(end, kept_);
    readFound(offset, buffer.first(static_cast<std::size_t>(foundEnd - offset)));
  }
  auto extent = written_.upper_bound(offset);
  if (extent != written_.begin()) --extent;
  for (; extent != written_.end() && extent->first < end; ++extent) {
    std::int64_t start = extent->first;
    std::int64_t stop = start + static_cast<std::int64_t>(extent->second.size());
    std::int64_t from = std::max(start, offset);
    std::int64_t to = std::min(stop, end);
    if (from >= to) continue;
    std::copy(extent->second.begin() + (from - start), extent->second.begin() + (to - start),
              buffer.begin() + (from - offset));
  }
  return static_cast<std::size_t>(std::clamp<std::int64_t>(size_ - offset, 0, length));
}

void FileImage::write(std::int64_t offset, std::span<const std::uint8_t> bytes) {
  disk_.checkPosition(offset, "write");
  if (disk_.access() == OpenAccess::readOnly) disk_.refuse("write");
  if (bytes.empty()) return;
  auto length = static_cast<std::int64_t>(bytes.size());
  std::int64_t end = offset + length;
  // The extent this write continues or lands in, else a new one; most
  // writes append to the one before them.
  auto extent = written_.upper_bound(offset);
  if (extent != written_.begin() &&
      std::prev(extent)->first + static_cast<std::int64_t>(std::prev(extent)->second.size()) >= offset) {
    --extent;
  } else {
    extent = written_.emplace_hint(extent, offset, std::vector<std::uint8_t>());
  }
  std::vector<std::uint8_t>& into = extent->second;
  std::int64_t start = extent->first;
  if (static_cast<std::int64_t>(into.size()) < end - start) into.resize(static_cast<std::size_t>(end - start));
  std::copy(bytes.begin(), bytes.end(), into.begin() + (offset - start));
  // Later extents that the write reaches become part of this one.
  for (auto next = std::next(extent); next != written_.end() && next->first <= start + std::int64_t(into.size());) {
    std::int64_t nextEnd = next->first + static_cast<std::int64_t>(next->second.size());
    if (nextEnd > start + static_cast<std::int64_t>(into.size())) {
      std::int64_t overhang = nextEnd - (start + static_cast<std::int64_t>(into.size()));
      into.insert(into.end(), next->second.end() - overhang, next->second.end());
    }
    next = written_.erase(next);
  }
  size_ = std::max(size_, end);
}

void FileImage::cutTo(std::int64_t size) {
  if (disk_.access() == OpenAccess::readOnly) disk_.refuse("shorten");
  kept_ = std::min(kept_, size);
  for (auto extent = written_.lower_bound(size); extent != written_.end();) extent = written_.erase(extent);
  auto last = written_.upper_bound(size);
  if (last != written_.begin()) {
    --last;
    std::int64_t keep = size - last->first;
    if (keep < static_cast<std::int64_t>(last->second.size())) last->second.resize(static_cast<std::size_t>(keep));
  }
  size_ = size;
}

PlannedChange FileImage::plan() {
  PlannedChange change;
  change.file = &disk_;
  change.creates = toCreate_;
  change.keptEnd = kept_;
  for (const auto& [offset, bytes] : written_) change.writes.emplace_back(offset, std::span(bytes));
  change.finalSize = size_;
  return change;
}

void FileImage::commit() {
  if (!changed()) return;
  if (toCreate_) throw std::logic_error("a commit of " + disk_.path() + " before it was created");
  // Bytes the run cut away go first, so that its writes behind them read
  // as it left them: zeros between.
  if (kept_ < foundSize_) disk_.cutTo(kept_);
  bool leadWritten = !written_.empty() && written_.begin()->first < leadLast_;
  for (const auto& [offset, bytes] : written_) {
    // Past the lead now; the lead itself after a sync.
    auto skipped = static_cast<std::size_t>(std::clamp<std::int64_t>(leadLast_ - offset, 0, std::int64_t(bytes.size())));
    if (skipped < bytes.size()) disk_.write(offset + std::int64_t(skipped), std::span(bytes).subspan(skipped));
  }
  if (disk_.size() < size_) disk_.cutTo(size_);
  if (leadWritten) {
    // Within the first unit the disk writes whole, the lead written after
    // the rest is order enough: no state between the two lacks the rest.
    const auto& [lastOffset, lastBytes] = *written_.rbegin();
    if (lastOffset + std::int64_t(lastBytes.size()) > kWholeWrite) disk_.sync();
    for (const auto& [offset, bytes] : written_) {
      if (offset >= leadLast_) break;
      auto length = static_cast<std::size_t>(std::min<std::int64_t>(leadLast_ - offset, std::int64_t(bytes.size())));
      disk_.write(offset, std::span(bytes).first(length));
    }
  }
  disk_.sync();
  foundSize_ = kept_ = size_;
  found_.reset();
  written_.clear();
}

void FileImage::close() { disk_.close(); }

void FileImage::release() noexcept { disk_.release(); }

}  // namespace zorvik
