// The base of the system-call doubles passes every call on as it came, and
// keeps the one map from descriptors to the paths they were opened by.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/forwarding_system_calls.h"

namespace zorvik {
namespace {

// Says what it was called with, in one line per call, and hands out
// descriptors from 10 on.
class ScriptSystemCalls : public SystemCalls {
 public:
  // Takes one line per noted call in call order, so comparing the whole vector checks the
  // arguments, the order and that no call is dropped or made twice.
  std::vector<std::string> said;
  // Shared by open and lockDirectory, as both hand out something to be given back later: after a
  // file got 10, the lock gets 11.
  int nextDescriptor = 10;
  // Only close answers with this error; unlock still reports success when it is set.
  int closeError = 0;

  Result open(const std::string& path, OpenAccess, bool create) override {
    note("open " + path + (create ? " create" : ""));
    return {nextDescriptor++, 0};
  }
  Status status(int fd) override {
    note("status " + std::to_string(fd));
    // The modification time 7 is what the test looks for, to see that the answer comes back and
    // not just that the call goes out.
    return {EntryKind::file, 42, 0, 7};
  }
  Result readAt(int fd, std::uint8_t*, std::size_t count, std::int64_t offset) override {
    return note("read " + std::to_string(fd) + " " + std::to_string(count) + "@" + std::to_string(offset));
  }
  Result writeAt(int fd, const std::uint8_t*, std::size_t count, std::int64_t offset) override {
    return note("write " + std::to_string(fd) + " " + std::to_string(count) + "@" + std::to_string(offset));
  }
  Result truncate(int fd, std::int64_t size) override {
    return note("truncate " + std::to_string(fd) + " " + std::to_string(size));
  }
  Result sync(int fd) override { return note("sync " + std::to_string(fd)); }
  Result close(int fd) override {
    // The result of note is dropped here so that closeError can be returned; the line is recorded
    // even when the close is to fail.
    note("close " + std::to_string(fd));
    return {0, closeError};
  }
  Result remove(const std::string& path) override { return note("remove " + path); }
  Result rename(const std::string& from, const std::string& to) override { return note("rename " + from + " " + to); }
  Result listDirectory(const std::string& directory, std::vector<std::string>& names) override {
    // Replaces what the caller passed in, which shows that the caller's own vector reaches this
    // object.
    names = {"A"};
    return note("list " + directory);
  }
  Result syncDirectory(const std::string& directory) override { return note("syncDirectory " + directory); }
  Result lockDirectory(const std::string& directory) override {
    note("lock " + directory);
    return {nextDescriptor++, 0};
  }
  Result unlock(int handle) override { return note("unlock " + std::to_string(handle)); }
  Result modificationTime(const std::string& path) override { return note("modificationTime " + path); }
  Result setTimes(int fd, FileTimes times) override {
    return note("setTimes " + std::to_string(fd) + " " + std::to_string(times.accessed) + " " +
                std::to_string(times.modified));
  }
  Result sameDirectory(const std::string& one, const std::string& other) override {
    return note("sameDirectory " + one + " " + other);
  }
  Result isSymbolicLink(const std::string& path) override { return note("isSymbolicLink " + path); }
  Result currentDirectory(std::string& path) override {
    path = "/here/";
    return note("currentDirectory");
  }
  // Leaves no line in said, so the test checks this call by its answer alone.
  std::string describe(int error) override { return "error " + std::to_string(error); }

 private:
  // Calls with no answer of their own return this fixed success; those that hand out a descriptor
  // or an error ignore it.
  Result note(std::string line) {
    said.push_back(std::move(line));
    return {5, 0};
  }
};

// The using declarations let the tests construct the base through this class and call pathOf from
// outside.
class Forwarding : public ForwardingSystemCalls {
 public:
  using ForwardingSystemCalls::ForwardingSystemCalls;
  using ForwardingSystemCalls::pathOf;
};

TEST(ForwardingSystemCallsTest, PassesEveryCallOnAsItCame) {
  ScriptSystemCalls script;
  Forwarding calls(script);
  std::uint8_t buffer[4] = {};
  std::vector<std::string> names;
  std::string current;

  // The descriptor is the script's own 10, and the later lines must say 10 as well, so the base
  // may not number descriptors itself.
  auto fd = static_cast<int>(calls.open("/g/A", OpenAccess::readWrite, true).value);
  EXPECT_EQ(calls.status(fd).modified, 7);
  // Count and offset differ within each call and between the two, so swapped arguments would show:
  // 4@8 here, 3@9 for the write.
  calls.readAt(fd, buffer, 4, 8);
  calls.writeAt(fd, buffer, 3, 9);
  calls.truncate(fd, 2);
  calls.sync(fd);
  calls.setTimes(fd, {45, 123});
  calls.close(fd);
  calls.remove("/g/B");
  calls.rename("/g/C", "/g/D");
  calls.listDirectory("/g/", names);
  calls.syncDirectory("/g/");
  auto lock = static_cast<int>(calls.lockDirectory("/g/").value);
  calls.unlock(lock);
  calls.modificationTime("/g/E");
  calls.isSymbolicLink("/g/F");
  calls.sameDirectory("/g/", "");
  calls.currentDirectory(current);

  EXPECT_EQ(script.said, (std::vector<std::string>{
                             "open /g/A create", "status 10", "read 10 4@8", "write 10 3@9", "truncate 10 2",
                             "sync 10", "setTimes 10 45 123", "close 10", "remove /g/B", "rename /g/C /g/D",
                             "list /g/", "syncDirectory /g/", "lock /g/", "unlock 11", "modificationTime /g/E",
                             "isSymbolicLink /g/F", "sameDirectory /g/ ", "currentDirectory"}));
  EXPECT_EQ(names, std::vector<std::string>{"A"});
  EXPECT_EQ(current, "/here/");
  EXPECT_EQ(calls.describe(EIO), "error " + std::to_string(EIO));
}

TEST(ForwardingSystemCallsTest, KnowsTheOpenDescriptorsAndForgetsThemWhateverTheirCloseSays) {
  ScriptSystemCalls script;
  script.closeError = EIO;
  Forwarding calls(script);
  auto first = static_cast<int>(calls.open("/g/A", OpenAccess::readOnly, false).value);
  auto lock = static_cast<int>(calls.lockDirectory("/g/").value);
  EXPECT_EQ(calls.pathOf(first), "/g/A");
  EXPECT_EQ(calls.pathOf(lock), "/g/");
  // 99 was never handed out, so this sets the answer for an unknown descriptor, which the last two
  // checks expect again after the close and the unlock.
  EXPECT_EQ(calls.pathOf(99), "");

  // The error must reach the caller and the entry must still go: the system may give the same
  // number to another file, and a stale entry would then name the wrong path.
  EXPECT_EQ(calls.close(first).error, EIO);
  calls.unlock(lock);
  EXPECT_EQ(calls.pathOf(first), "");
  EXPECT_EQ(calls.pathOf(lock), "");
}

}  // namespace
}  // namespace zorvik
