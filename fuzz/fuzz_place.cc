#include "fuzz_place.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "gamekit/game_builder.h"

namespace zorvik::fuzz {

namespace {

// A fuzzed offset can ask for a file of gigabytes; past this limit a write
// fails (EFBIG) as on a full disk, which is one more failure to undo.
constexpr rlim_t kLargestFile = 16 * 1024 * 1024;

// mkdtemp writes the folder's real name over the X's in pattern, so the three paths must be built
// after it. They end in '/' because callers append file names directly.
FuzzPlace makePlace() {
  std::error_code error;
  std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error) && access("/dev/shm", W_OK) == 0
                                   ? std::filesystem::path("/dev/shm")
                                   : std::filesystem::temp_directory_path();
  std::string pattern = (base / "zorvik-fuzz-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder for the fuzzer");
  FuzzPlace place{pattern + "/", pattern + "/game/", pattern + "/cwd/"};
  std::filesystem::create_directory(place.game);
  std::filesystem::create_directory(place.current);

  // The hard limit is lowered along with the soft one and holds for the whole process, so an
  // unprivileged process cannot raise it again.
  rlimit limit{kLargestFile, kLargestFile};
  setrlimit(RLIMIT_FSIZE, &limit);
  return place;
}

void removePlace() {
  std::error_code ignored;
  std::filesystem::remove_all(fuzzPlace().root, ignored);
}

// Uses remove_all for each entry because writeGame may have left directories among the files. The
// directory itself stays.
void emptyDirectory(const std::string& directory) {
  for (const auto& entry : std::filesystem::directory_iterator(directory)) std::filesystem::remove_all(entry.path());
}

}  // namespace

const FuzzPlace& fuzzPlace() {
  static const FuzzPlace place = makePlace();
  // Registered after place is complete: exit work runs in reverse order, so removePlace still
  // finds place alive before its destructor runs.
  static const bool cleanedAtExit = std::atexit(removePlace) == 0;
  (void)cleanedAtExit;
  return place;
}

const FuzzPlace& placeForInput() {
  // libFuzzer takes SIGXFSZ for a finding and sets its handler after the
  // target's initialisation; the program itself ignores it, and so do we.
  static const bool ignoringFileLimit = std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
  (void)ignoringFileLimit;
  return fuzzPlace();
}

void writeGame(const FuzzPlace& place, const GameFiles& game) {
  emptyDirectory(place.game);
  emptyDirectory(place.current);
  // The journal last, as a cut-off run leaves it: a file it covers that is
  // newer than it is one another program changed since.
  for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
    if (!game.files[slot] || slot == kJournal) continue;
    const std::string& directory = slot == kCurrentHulls ? place.current : place.game;
    gamekit::writeBytes(directory + fileName(game, static_cast<Slot>(slot)), *game.files[slot]);
  }
  if (game.files[kJournal]) gamekit::writeBytes(place.game + fileName(game, kJournal), *game.files[kJournal]);
  if (game.directoryBackups && !game.files[kBadData]) std::filesystem::create_directory(place.game + "ZORVIK.BAD");
  if (!game.allBackups) return;
  for (int n = 1; n <= 99; ++n) {
    std::string name = std::string("ZORVIK.B") + static_cast<char>('0' + n / 10) + static_cast<char>('0' + n % 10);
    if (game.directoryBackups && n % 10 == 0) {
      std::filesystem::create_directory(place.game + name);
    } else {
      gamekit::writeBytes(place.game + name, Bytes(1, static_cast<std::uint8_t>(n)));
    }
  }
}

namespace {

// In one read: a snapshot is taken two or three times per input, and
// reading through a stream byte by byte would cost more than the turn.
Bytes readWhole(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot read " + path);
  struct stat status{};
  ::fstat(fd, &status);
  Bytes bytes(static_cast<std::size_t>(status.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
    // Stops at the end or on an error. A directory can be opened but not read, so it ends here and
    // appears in a snapshot as an entry with no bytes.
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  ::close(fd);
  bytes.resize(done);
  return bytes;
}

}  // namespace

testing::DirectoryBytes snapshot(const FuzzPlace& place) {
  testing::DirectoryBytes files;
  // The prefixes keep files of the same name in the two directories apart. Subdirectories are not
  // descended into.
  for (const auto& [key, directory] : {std::pair{"game/", &place.game}, std::pair{"cwd/", &place.current}}) {
    for (const auto& entry : std::filesystem::directory_iterator(*directory)) {
      files[key + entry.path().filename().string()] = readWhole(entry.path().string());
    }
  }
  return files;
}

ConfinedSystemCalls::ConfinedSystemCalls(const FuzzPlace& place) : game_(place.game), current_(place.current) {
  setCurrentDirectory(place.current);
}

// Accepts direct children only: "game/A" passes, while "game/A/B" and the directory "game/" itself
// do not. The final '/' of both directories keeps a sibling such as "game2" from matching.
bool ConfinedSystemCalls::inside(const std::string& path) const {
  for (const std::string& directory : {game_, current_}) {
    if (path.size() > directory.size() && path.starts_with(directory) &&
        path.find('/', directory.size()) == std::string::npos) {
      return true;
    }
  }
  return false;
}

// Also records the path, so it must be called only for an operation that would change something.
bool ConfinedSystemCalls::refuse(const std::string& path) {
  if (inside(realPath(path))) return false;
  escapes_.push_back(realPath(path));
  return true;
}

SystemCalls::Result ConfinedSystemCalls::open(const std::string& path, OpenAccess access, bool create) {
  // The access test comes first so that opening a file elsewhere just to read it is neither
  // refused nor recorded.
  if ((access != OpenAccess::readOnly || create) && refuse(path)) return {-1, EACCES};
  return FaultInjectingSystemCalls::open(path, access, create);
}

SystemCalls::Result ConfinedSystemCalls::remove(const std::string& path) {
  if (refuse(path)) return {0, EACCES};
  return FaultInjectingSystemCalls::remove(path);
}

SystemCalls::Result ConfinedSystemCalls::rename(const std::string& from, const std::string& to) {
  if (refuse(from) || refuse(to)) return {0, EACCES};
  return FaultInjectingSystemCalls::rename(from, to);
}

void require(bool holds, const std::string& what) {
  if (holds) return;
  std::fprintf(stderr, "\nzorvik fuzz: property broken: %s\n", what.c_str());
  // abort does not run the atexit handlers, so the folder has to be removed here.
  removePlace();  // the input alone reproduces it
  std::abort();
}

void prepareTurnTargets() {
  fuzzPlace();
  // baseGame builds all its bases on the first call, so asking for one prepares the others too.
  baseGame(Base::busy);
}

}  // namespace zorvik::fuzz
