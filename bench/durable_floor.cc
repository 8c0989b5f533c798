// The durable floor: the least a crash-safe turn of the same bytes does.
// Each file the turn uses is opened once and read whole; the old bytes of
// every range it changes go to a journal in one write, which is synced,
// renamed into place and its directory synced; the new bytes go in place,
// each changed file is synced once; the journal is removed and the
// directory synced. No rule, no listing, no lock: the plan says what to do.
//
//     durable_floor PLAN GAME_DIRECTORY
//
// PLAN (from durable_plan.py) holds lines "R NAME" for every file the turn
// uses, then "W NAME OFFSET LENGTH" each followed by LENGTH bytes of the
// new content.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

struct Write {
  std::string name;
  long offset;
  std::vector<char> bytes;
};

[[noreturn]] void fail(const std::string& what) {
  std::perror(what.c_str());
  std::exit(1);
}

void readWhole(int fd, std::vector<char>& into) {
  struct stat about {};
  if (fstat(fd, &about) != 0) fail("fstat");
  into.resize(static_cast<std::size_t>(about.st_size));
  std::size_t done = 0;
  while (done < into.size()) {
    ssize_t got = pread(fd, into.data() + done, into.size() - done, static_cast<off_t>(done));
    if (got <= 0) fail("pread");
    done += static_cast<std::size_t>(got);
  }
}

void writeAt(int fd, const char* bytes, std::size_t length, long offset) {
  if (pwrite(fd, bytes, length, offset) != static_cast<ssize_t>(length)) fail("pwrite");
}

void syncDirectory(const std::string& directory) {
  int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0 || fsync(fd) != 0) fail("fsync directory");
  close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s PLAN GAME_DIRECTORY\n", argv[0]);
    return 2;
  }
  std::string directory = argv[2];
  if (!directory.empty() && directory.back() != '/') directory += '/';
  std::FILE* plan = std::fopen(argv[1], "rb");
  if (plan == nullptr) fail(argv[1]);
  std::vector<std::string> used;
  std::vector<Write> writes;
  char kind = 0;
  char name[256];
  while (std::fscanf(plan, " %c %255s", &kind, name) == 2) {
    if (kind == 'R') {
      used.emplace_back(name);
      continue;
    }
    Write write{name, 0, {}};
    long length = 0;
    if (std::fscanf(plan, " %ld %ld", &write.offset, &length) != 2 || std::fgetc(plan) != '\n') fail("plan");
    write.bytes.resize(static_cast<std::size_t>(length));
    if (std::fread(write.bytes.data(), 1, write.bytes.size(), plan) != write.bytes.size()) fail("plan");
    writes.push_back(std::move(write));
  }
  std::fclose(plan);

  std::map<std::string, int> descriptors;
  std::map<std::string, std::vector<char>> found;
  for (const std::string& file : used) {
    int fd = open((directory + file).c_str(), O_RDWR | O_CREAT, 0666);
    if (fd < 0) fail(directory + file);
    descriptors[file] = fd;
    readWhole(fd, found[file]);
  }
  std::vector<char> journal;
  for (const Write& write : writes) {
    const std::vector<char>& old = found[write.name];
    auto from = static_cast<std::size_t>(write.offset);
    if (from < old.size()) {
      std::size_t to = std::min(old.size(), from + write.bytes.size());
      journal.insert(journal.end(), old.begin() + static_cast<long>(from), old.begin() + static_cast<long>(to));
    }
    // Where a checksum of the new bytes would go.
    journal.resize(journal.size() + 4 * (write.bytes.size() / 512 + 2));
  }
  std::string temporary = directory + "ZORVIK.JN~";
  std::string named = directory + "ZORVIK.JNL";
  int fd = open(temporary.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) fail(temporary);
  writeAt(fd, journal.data(), journal.size(), 0);
  if (fsync(fd) != 0) fail("fsync journal");
  if (rename(temporary.c_str(), named.c_str()) != 0) fail("rename");
  syncDirectory(directory);
  std::map<std::string, bool> changed;
  for (const Write& write : writes) {
    writeAt(descriptors[write.name], write.bytes.data(), write.bytes.size(), write.offset);
    changed[write.name] = true;
  }
  for (const auto& [file, yes] : changed) {
    if (fsync(descriptors[file]) != 0) fail("fsync " + file);
  }
  if (unlink(named.c_str()) != 0) fail("unlink");
  syncDirectory(directory);
  close(fd);
  for (const auto& [file, descriptor] : descriptors) close(descriptor);
  return 0;
}
