#include "platform/testing/crashing_system_calls.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>

#include "platform/byte_text.h"
#include "platform/platform_conventions.h"

namespace zorvik::testing {

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string keyOf(const std::string& name) { return kNativePaths.capitals ? asciiUppered(name) : name; }

std::size_t drawBelow(std::mt19937_64& draws, std::size_t bound) {
  return bound == 0 ? 0 : static_cast<std::size_t>(draws() % bound);
}

}  // namespace

// Through the system itself, in its own nanoseconds: the library's file
// times are coarser on some systems, and a time a cut put back must be the
// one a turn reads.
CrashingSystemCalls::Time CrashingSystemCalls::timeOf(const std::string& path) {
  Result time = next().modificationTime(path);
  return time.ok() ? time.value : 0;
}

void CrashingSystemCalls::putTime(const std::string& path, Time time) {
  Result opened = next().open(path, OpenAccess::readWrite, false);
  if (!opened.ok()) return;
  // The access time as it is: the model keeps modification times only.
  auto descriptor = static_cast<int>(opened.value);
  Status status = next().status(descriptor);
  if (status.ok()) next().setTimes(descriptor, {status.accessed, time});
  next().close(static_cast<int>(opened.value));
}

bool CrashingSystemCalls::dead() {
  ++count_;
  if (!crashed_ && count_ > crashAfter_) crash();
  return crashed_;
}

CrashingSystemCalls::Place CrashingSystemCalls::placeOf(const std::string& path) const {
  std::string real = realPath(path);
  std::size_t separator = real.find_last_of(kNativeSeparators);
  Place place;
  place.directory = realDirectory(separator == std::string::npos ? "" : real.substr(0, separator + 1));
  place.name = separator == std::string::npos ? real : real.substr(separator + 1);
  place.key = keyOf(place.name);
  return place;
}

std::string CrashingSystemCalls::realDirectory(const std::string& directory) const {
  return withSeparator(std::filesystem::path(realPath(directory.empty() ? "." : directory)).lexically_normal().string());
}

CrashingSystemCalls::Directory& CrashingSystemCalls::adopt(const std::string& directory) {
  auto found = directories_.find(directory);
  if (found != directories_.end()) return found->second;
  Directory& taken = directories_[directory];
  std::error_code error;
  for (const auto& item : std::filesystem::directory_iterator(directory, error)) {
    if (!item.is_regular_file(error) || item.is_symlink(error)) continue;
    // A file that a handle holds for itself alone (a run's lock on Windows)
    // is no data of the game's, and the cut cannot rewrite it.
    if (!std::ifstream(item.path(), std::ios::binary)) continue;
    std::string name = item.path().filename().string();
    Entry entry{name, newNode(readFile(item.path()), timeOf(item.path().string()))};
    taken.durable[keyOf(name)] = entry;
    taken.current[keyOf(name)] = entry;
  }
  return taken;
}

std::size_t CrashingSystemCalls::newNode(Bytes bytes, Time time) {
  nodes_.push_back({std::move(bytes), time, {}});
  return nodes_.size() - 1;
}

std::string CrashingSystemCalls::currentPathOf(std::size_t node) const {
  for (const auto& [path, directory] : directories_) {
    for (const auto& [key, entry] : directory.current) {
      if (entry.node == node) return path + entry.name;
    }
  }
  return {};
}

void CrashingSystemCalls::noteDataChange(int fd, DataChange change) {
  auto found = nodeOfDescriptor_.find(fd);
  if (found == nodeOfDescriptor_.end()) return;
  Node& node = nodes_[found->second];
  std::string path = currentPathOf(found->second);
  change.timeAfter = path.empty() ? node.durableTime : timeOf(path);
  node.pending.push_back(std::move(change));
}

void CrashingSystemCalls::crash() {
  crashed_ = true;
  std::mt19937_64 draws(survival_.seed);
  for (const Node& node : nodes_) pendingAtCrash_.first += node.pending.size();
  std::map<std::size_t, std::pair<Bytes, Time>> survivors;
  for (auto& [path, directory] : directories_) {
    pendingAtCrash_.second += directory.pending.size();
    std::size_t kept = 0;
    switch (survival_.entries) {
      case Entries::none: break;
      case Entries::all: kept = directory.pending.size(); break;
      case Entries::prefix: kept = drawBelow(draws, directory.pending.size() + 1); break;
    }
    std::map<std::string, Entry> entries = directory.durable;
    for (std::size_t i = 0; i < kept; ++i) {
      const EntryChange& change = directory.pending[i];
      switch (change.kind) {
        case EntryChange::Kind::create: entries[change.key] = {change.name, change.node}; break;
        case EntryChange::Kind::remove: entries.erase(change.key); break;
        case EntryChange::Kind::rename:
          entries.erase(change.fromKey);
          entries[change.key] = {change.name, change.node};
          break;
      }
    }
    for (const auto& [key, entry] : directory.current) {
      if (!entries.contains(key)) std::filesystem::remove(path + entry.name);
    }
    for (const auto& [key, entry] : entries) {
      auto data = survivors.find(entry.node);
      if (data == survivors.end()) data = survivors.emplace(entry.node, survivingData(nodes_[entry.node], survival_.data, draws)).first;
      // A name kept in the letter case the disk shows now.
      auto now = directory.current.find(key);
      std::string name = path + (now == directory.current.end() ? entry.name : now->second.name);
      writeFile(name, data->second.first);
      putTime(name, data->second.second);
    }
  }
}

std::pair<Bytes, CrashingSystemCalls::Time> CrashingSystemCalls::survivingData(const Node& node, Data data,
                                                                                std::mt19937_64& draws) {
  const std::size_t count = node.pending.size();
  if (data == Data::mixed) data = static_cast<Data>(drawBelow(draws, static_cast<std::size_t>(Data::mixed)));
  std::vector<std::size_t> order;  // the changes that reach the disk, in the order they do
  std::size_t tornBytes = 0;       // of the last of them, when torn
  bool torn = false;
  switch (data) {
    case Data::none:
    case Data::mixed: break;
    case Data::all:
      for (std::size_t i = 0; i < count; ++i) order.push_back(i);
      break;
    case Data::prefix:
      for (std::size_t i = 0, kept = drawBelow(draws, count + 1); i < kept; ++i) order.push_back(i);
      break;
    case Data::subset:
      for (std::size_t i = 0; i < count; ++i) {
        if (draws() % 2 == 0) order.push_back(i);
      }
      std::shuffle(order.begin(), order.end(), draws);
      break;
    case Data::tornLast:
      for (std::size_t i = 0; i < count; ++i) order.push_back(i);
      if (count > 0 && node.pending.back().kind == DataChange::Kind::write) {
        // A disk writes whole sectors: the write stops at one of their
        // bounds inside it, or before its first byte.
        const DataChange& last = node.pending.back();
        auto start = static_cast<std::size_t>(last.offset);
        std::size_t firstBound = (start / kSectorSize + 1) * kSectorSize;
        std::size_t bounds = firstBound >= start + last.bytes.size()
                                 ? 0
                                 : (start + last.bytes.size() - 1 - firstBound) / kSectorSize + 1;
        std::size_t drawn = drawBelow(draws, bounds + 1);
        torn = true;
        tornBytes = drawn == 0 ? 0 : firstBound + (drawn - 1) * kSectorSize - start;
      }
      break;
  }
  Bytes bytes = node.durable;
  Time time = node.durableTime;
  std::size_t latest = 0;
  for (std::size_t n = 0; n < order.size(); ++n) {
    const DataChange& change = node.pending[order[n]];
    auto offset = static_cast<std::size_t>(change.offset);
    if (change.kind == DataChange::Kind::cut) {
      bytes.resize(offset);
    } else if (change.kind == DataChange::Kind::write) {
      std::size_t length = torn && order[n] == count - 1 ? tornBytes : change.bytes.size();
      if (bytes.size() < offset + length) bytes.resize(offset + length);
      std::copy_n(change.bytes.begin(), length, bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    }
    if (order[n] + 1 > latest) {
      latest = order[n] + 1;
      time = change.timeAfter;
    }
  }
  return {std::move(bytes), time};
}

SystemCalls::Result CrashingSystemCalls::open(const std::string& path, OpenAccess access, bool create) {
  if (dead()) return {0, EIO};
  Place place = placeOf(path);
  Directory& directory = adopt(place.directory);
  std::string real = place.directory + place.name;
  std::error_code error;
  bool existed = std::filesystem::exists(std::filesystem::symlink_status(real, error));
  Result opened = FaultInjectingSystemCalls::open(path, access, create);
  if (!opened.ok()) return opened;
  auto fd = static_cast<int>(opened.value);
  auto entry = directory.current.find(place.key);
  if (entry != directory.current.end()) {
    nodeOfDescriptor_[fd] = entry->second.node;
  } else if (!existed) {
    std::size_t node = newNode({}, timeOf(real));
    directory.current[place.key] = {place.name, node};
    directory.pending.push_back({EntryChange::Kind::create, place.key, place.name, {}, node});
    nodeOfDescriptor_[fd] = node;
  }
  return opened;
}

SystemCalls::Status CrashingSystemCalls::status(int fd) {
  if (dead()) return {EntryKind::other, 0, EIO};
  return FaultInjectingSystemCalls::status(fd);
}

SystemCalls::Result CrashingSystemCalls::readAt(int fd, std::uint8_t* buffer, std::size_t count,
                                                std::int64_t offset) {
  if (dead()) return {0, EIO};
  return FaultInjectingSystemCalls::readAt(fd, buffer, count, offset);
}

SystemCalls::Result CrashingSystemCalls::writeAt(int fd, const std::uint8_t* buffer, std::size_t count,
                                                 std::int64_t offset) {
  if (dead()) return {0, EIO};
  Result result = FaultInjectingSystemCalls::writeAt(fd, buffer, count, offset);
  if (result.ok() && result.value > 0) {
    noteDataChange(fd, {DataChange::Kind::write, offset, Bytes(buffer, buffer + result.value), {}});
  }
  return result;
}

SystemCalls::Result CrashingSystemCalls::truncate(int fd, std::int64_t size) {
  if (dead()) return {0, EIO};
  Result result = FaultInjectingSystemCalls::truncate(fd, size);
  if (result.ok()) noteDataChange(fd, {DataChange::Kind::cut, size, {}, {}});
  return result;
}

SystemCalls::Result CrashingSystemCalls::sync(int fd) {
  if (dead()) return {0, EIO};
  Result result = FaultInjectingSystemCalls::sync(fd);
  auto found = nodeOfDescriptor_.find(fd);
  if (!result.ok() || found == nodeOfDescriptor_.end() || ignoredSyncs_.contains(count_)) return result;
  Node& node = nodes_[found->second];
  std::mt19937_64 unused;
  auto [bytes, time] = survivingData(node, Data::all, unused);
  node.durable = std::move(bytes);
  node.durableTime = time;
  node.pending.clear();
  return result;
}

SystemCalls::Result CrashingSystemCalls::close(int fd) {
  // The descriptor goes with the process in any case.
  nodeOfDescriptor_.erase(fd);
  if (dead()) {
    FaultInjectingSystemCalls::close(fd);
    return {0, EIO};
  }
  return FaultInjectingSystemCalls::close(fd);
}

SystemCalls::Result CrashingSystemCalls::remove(const std::string& path) {
  if (dead()) return {0, EIO};
  Place place = placeOf(path);
  Directory& directory = adopt(place.directory);
  Result result = FaultInjectingSystemCalls::remove(path);
  auto entry = directory.current.find(place.key);
  if (result.ok() && entry != directory.current.end()) {
    directory.pending.push_back({EntryChange::Kind::remove, place.key, {}, {}, entry->second.node});
    directory.current.erase(entry);
  }
  return result;
}

SystemCalls::Result CrashingSystemCalls::rename(const std::string& from, const std::string& to) {
  if (dead()) return {0, EIO};
  Place source = placeOf(from);
  Place target = placeOf(to);
  Directory& sourceDirectory = adopt(source.directory);
  Directory& targetDirectory = adopt(target.directory);
  Result result = FaultInjectingSystemCalls::rename(from, to);
  auto entry = sourceDirectory.current.find(source.key);
  if (!result.ok() || entry == sourceDirectory.current.end()) return result;
  std::size_t node = entry->second.node;
  sourceDirectory.current.erase(entry);
  targetDirectory.current[target.key] = {target.name, node};
  if (source.directory == target.directory) {
    sourceDirectory.pending.push_back({EntryChange::Kind::rename, target.key, target.name, source.key, node});
  } else {
    // Between directories the model keeps no order: each side on its own.
    sourceDirectory.pending.push_back({EntryChange::Kind::remove, source.key, {}, {}, node});
    targetDirectory.pending.push_back({EntryChange::Kind::create, target.key, target.name, {}, node});
  }
  return result;
}

SystemCalls::Result CrashingSystemCalls::listDirectory(const std::string& directory,
                                                       std::vector<std::string>& names) {
  if (dead()) return {0, EIO};
  adopt(realDirectory(directory));
  return FaultInjectingSystemCalls::listDirectory(directory, names);
}

SystemCalls::Result CrashingSystemCalls::syncDirectory(const std::string& directory) {
  if (dead()) return {0, EIO};
  Directory& taken = adopt(realDirectory(directory));
  Result result = FaultInjectingSystemCalls::syncDirectory(directory);
  if (!result.ok() || ignoredSyncs_.contains(count_)) return result;
  taken.durable = taken.current;
  taken.pending.clear();
  return result;
}

SystemCalls::Result CrashingSystemCalls::lockDirectory(const std::string& directory) {
  if (dead()) return {0, EIO};
  return FaultInjectingSystemCalls::lockDirectory(directory);
}

SystemCalls::Result CrashingSystemCalls::unlock(int handle) {
  if (dead()) {
    FaultInjectingSystemCalls::unlock(handle);
    return {0, EIO};
  }
  return FaultInjectingSystemCalls::unlock(handle);
}

SystemCalls::Result CrashingSystemCalls::modificationTime(const std::string& path) {
  if (dead()) return {0, EIO};
  return FaultInjectingSystemCalls::modificationTime(path);
}

SystemCalls::Result CrashingSystemCalls::setTimes(int fd, FileTimes times) {
  if (dead()) return {0, EIO};
  Result result = FaultInjectingSystemCalls::setTimes(fd, times);
  if (result.ok()) noteDataChange(fd, {DataChange::Kind::time, 0, {}, {}});
  return result;
}

SystemCalls::Result CrashingSystemCalls::sameDirectory(const std::string& one, const std::string& other) {
  if (dead()) return {0, EIO};
  return FaultInjectingSystemCalls::sameDirectory(one, other);
}

SystemCalls::Result CrashingSystemCalls::isSymbolicLink(const std::string& path) {
  if (dead()) return {0, EIO};
  return FaultInjectingSystemCalls::isSymbolicLink(path);
}

SystemCalls::Result CrashingSystemCalls::currentDirectory(std::string& path) {
  if (dead()) return {0, EIO};
  return FaultInjectingSystemCalls::currentDirectory(path);
}

}  // namespace zorvik::testing
