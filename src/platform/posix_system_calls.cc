#include "platform/posix_system_calls.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace zorvik {

namespace {

SystemCalls::Result success(std::int64_t value) { return {value, 0}; }
int lastError() { return errno != 0 ? errno : EIO; }
SystemCalls::Result failureFromErrno() { return {0, lastError()}; }

// O_NONBLOCK: a FIFO in place of a game file must not hang the run at its
// open; it is refused below once its kind is known.
int openFlags(OpenAccess access, bool create) {
  int flags = O_CLOEXEC | O_NONBLOCK;
  switch (access) {
    case OpenAccess::readWrite: flags |= O_RDWR; break;
    case OpenAccess::writeOnly: flags |= O_WRONLY; break;
    case OpenAccess::readOnly: flags |= O_RDONLY; break;
  }
  if (create) flags |= O_CREAT;
  return flags;
}

EntryKind kindOf(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::file;
  if (S_ISDIR(mode)) return EntryKind::directory;
  return EntryKind::other;
}

std::int64_t nanosecondsOf(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// Floor division: a time before the epoch still has nanoseconds in [0, 1e9).
timespec timespecOf(std::int64_t nanoseconds) {
  std::int64_t seconds = nanoseconds / 1000000000;
  std::int64_t rest = nanoseconds % 1000000000;
  if (rest < 0) {
    rest += 1000000000;
    --seconds;
  }
  timespec time{};
  time.tv_sec = static_cast<time_t>(seconds);
  time.tv_nsec = static_cast<long>(rest);
  return time;
}

std::string directoryOrDot(const std::string& directory) { return directory.empty() ? "." : directory; }

}  // namespace

SystemCalls::Result PosixSystemCalls::open(const std::string& path, OpenAccess access, bool create) {
  int fd;
  do {
    fd = ::open(path.c_str(), openFlags(access, create), 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return failureFromErrno();
  return success(fd);
}

SystemCalls::Status PosixSystemCalls::status(int fd) {
  struct stat found{};
  if (::fstat(fd, &found) != 0) return {EntryKind::other, 0, lastError()};
  return {kindOf(found.st_mode), static_cast<std::int64_t>(found.st_size), 0, nanosecondsOf(found.st_mtim),
          nanosecondsOf(found.st_atim)};
}

SystemCalls::Result PosixSystemCalls::readAt(int fd, std::uint8_t* buffer, std::size_t count,
                                             std::int64_t offset) {
  std::size_t done = 0;
  while (done < count) {
    ssize_t got = ::pread(fd, buffer + done, count - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return failureFromErrno();
    }
    if (got == 0) break;  // end of file
    done += static_cast<std::size_t>(got);
  }
  return success(static_cast<std::int64_t>(done));
}

SystemCalls::Result PosixSystemCalls::writeAt(int fd, const std::uint8_t* buffer, std::size_t count,
                                              std::int64_t offset) {
  std::size_t done = 0;
  while (done < count) {
    ssize_t put = ::pwrite(fd, buffer + done, count - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (put < 0) {
      if (errno == EINTR) continue;
      return failureFromErrno();
    }
    if (put == 0) return {0, ENOSPC};
    done += static_cast<std::size_t>(put);
  }
  return success(static_cast<std::int64_t>(done));
}

SystemCalls::Result PosixSystemCalls::truncate(int fd, std::int64_t size) {
  if (::ftruncate(fd, static_cast<off_t>(size)) != 0) return failureFromErrno();
  return success(0);
}

SystemCalls::Result PosixSystemCalls::sync(int fd) {
  if (::fsync(fd) != 0) return failureFromErrno();
  return success(0);
}

SystemCalls::Result PosixSystemCalls::close(int fd) {
  // Delayed write errors (NFS, full disks) surface here; the descriptor is
  // gone either way, so EINTR is not retried.
  if (::close(fd) != 0 && errno != EINTR) return failureFromErrno();
  return success(0);
}

SystemCalls::Result PosixSystemCalls::remove(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return failureFromErrno();
  return success(0);
}

SystemCalls::Result PosixSystemCalls::rename(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return failureFromErrno();
  return success(0);
}

SystemCalls::Result PosixSystemCalls::listDirectory(const std::string& directory,
                                                    std::vector<std::string>& names) {
  names.clear();
  DIR* stream = ::opendir(directoryOrDot(directory).c_str());
  if (stream == nullptr) return failureFromErrno();
  errno = 0;
  while (const dirent* entry = ::readdir(stream)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
    errno = 0;
  }
  int readError = errno;
  ::closedir(stream);
  if (readError != 0) return {0, readError};
  return success(static_cast<std::int64_t>(names.size()));
}

SystemCalls::Result PosixSystemCalls::syncDirectory(const std::string& directory) {
  int fd = ::open(directoryOrDot(directory).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return failureFromErrno();
  int error = ::fsync(fd) != 0 ? lastError() : 0;
  ::close(fd);
  // Some file systems cannot sync a directory at all; their entries are as
  // durable as they get.
  if (error == EINVAL || error == ENOTSUP) error = 0;
  return {0, error};
}

SystemCalls::Result PosixSystemCalls::lockDirectory(const std::string& directory) {
  int fd = ::open(directoryOrDot(directory).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return failureFromErrno();
  // flock, not fcntl: a lock of fcntl would go with the first close of any
  // descriptor of the directory, whoever opened it.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int error = errno == EWOULDBLOCK ? EAGAIN : lastError();
    ::close(fd);
    return {0, error};
  }
  return success(fd);
}

SystemCalls::Result PosixSystemCalls::unlock(int handle) {
  // Closing the only descriptor of the lock releases it.
  return close(handle);
}

SystemCalls::Result PosixSystemCalls::modificationTime(const std::string& path) {
  struct stat status{};
  if (::stat(path.c_str(), &status) != 0) return failureFromErrno();
  return success(nanosecondsOf(status.st_mtim));
}

SystemCalls::Result PosixSystemCalls::setTimes(int fd, FileTimes times) {
  const timespec both[2] = {timespecOf(times.accessed), timespecOf(times.modified)};
  if (changeTimes(fd, both) != 0) return failureFromErrno();
  return success(0);
}

int PosixSystemCalls::changeTimes(int fd, const timespec (&times)[2]) { return ::futimens(fd, times); }

SystemCalls::Result PosixSystemCalls::sameDirectory(const std::string& one, const std::string& other) {
  struct stat first{};
  struct stat second{};
  if (::stat(directoryOrDot(one).c_str(), &first) != 0 || ::stat(directoryOrDot(other).c_str(), &second) != 0) {
    return failureFromErrno();
  }
  return success(first.st_dev == second.st_dev && first.st_ino == second.st_ino ? 1 : 0);
}

SystemCalls::Result PosixSystemCalls::isSymbolicLink(const std::string& path) {
  struct stat status{};
  if (::lstat(path.c_str(), &status) != 0) return failureFromErrno();
  return success(S_ISLNK(status.st_mode) ? 1 : 0);
}

SystemCalls::Result PosixSystemCalls::currentDirectory(std::string& path) {
  char buffer[PATH_MAX];
  if (::getcwd(buffer, sizeof buffer) == nullptr) return failureFromErrno();
  path = buffer;
  if (path.empty() || path.back() != '/') path += '/';
  return success(0);
}

std::string PosixSystemCalls::describe(int error) { return std::strerror(error); }

}  // namespace zorvik
