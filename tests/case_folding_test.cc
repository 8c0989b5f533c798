// A file system that ignores letter case (vfat, a Windows share): any
// spelling opens the one file. A lower-case game there still has one image
// and one name in the journal per file, and a turn that fails after any call
// (the undo failing too, as after a kill) ends, with the next run, as one
// whole turn.
#include <cerrno>
#include <filesystem>
#include <set>

#include "platform/byte_text.h"
#include "support/call_sweep.h"
#include "support/pristine_game.h"

namespace zorvik::testing {
namespace {

namespace fs = std::filesystem;

// Every path's last name stands for the entry of its directory that equals
// it ignoring ASCII case, when there is one.
class CaseFoldingSystemCalls : public FaultInjectingSystemCalls {
 public:
  Result open(const std::string& path, OpenAccess access, bool create) override {
    return FaultInjectingSystemCalls::open(folded(path), access, create);
  }
  Result remove(const std::string& path) override { return FaultInjectingSystemCalls::remove(folded(path)); }
  Result rename(const std::string& from, const std::string& to) override {
    return FaultInjectingSystemCalls::rename(folded(from), folded(to));
  }
  Result modificationTime(const std::string& path) override {
    return FaultInjectingSystemCalls::modificationTime(folded(path));
  }
  Result isSymbolicLink(const std::string& path) override {
    return FaultInjectingSystemCalls::isSymbolicLink(folded(path));
  }

 private:
  std::string folded(const std::string& path) const {
    fs::path real = realPath(path);
    std::error_code error;
    if (fs::exists(real, error) || !fs::is_directory(real.parent_path(), error)) return path;
    std::string name = real.filename().string();
    for (const auto& entry : fs::directory_iterator(real.parent_path(), error)) {
      std::string found = entry.path().filename().string();
      if (equalsIgnoringAsciiCase(found, name)) return path.substr(0, path.size() - name.size()) + found;
    }
    return path;
  }
};

class CaseFoldingTest : public PristineGameTest {};

TEST_F(CaseFoldingTest, LowerCaseGameEndsAsOneTurnAfterAFailureAtAnyCall) {
  game.lowerCaseHostFiles = true;
  writePristine([&] { writeBusyGame(game, currentDirectory); });
  CaseFoldingSystemCalls counting;
  RunOutcome whole = turnWith(counting);
  ASSERT_EQ(whole.diagnostics, "");
  const DirectoryBytes oneTurn = both();
  ASSERT_NE(oneTurn, original);
  // One name per file: no entry twice in another case.
  std::set<std::string> folded;
  for (const auto& [name, bytes] : oneTurn) EXPECT_TRUE(folded.insert(asciiUppered(name)).second) << name;
  const std::size_t calls = counting.calls().size();

  int failures = 0;
  for (std::size_t k = 1; k <= calls; ++k) {
    if (!sweepStopsAt(k, 1, calls, 0)) continue;
    SCOPED_TRACE("every call from " + std::to_string(k) + " on fails");
    restorePristine();
    CaseFoldingSystemCalls failing;
    failing.failCall(k, EIO, /*persistent=*/true);
    RunOutcome failed = turnWith(failing);
    if (failed.console.find(" Error nr. ") == std::string::npos) continue;  // the turn stood before it
    ++failures;
    CaseFoldingSystemCalls clean;
    RunOutcome next = turnWith(clean);
    ASSERT_EQ(next.console.find(" Error nr. "), std::string::npos) << failed.diagnostics << next.diagnostics;
    ASSERT_EQ(differences(without(both(), "ZORVIK.JN~"), oneTurn), "") << failed.diagnostics << next.diagnostics;
  }
  EXPECT_GT(failures, 0);
}

}  // namespace
}  // namespace zorvik::testing
