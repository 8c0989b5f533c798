// Files as a run sees them: zero-filled reads, extending writes, names that
// ignore letter case, the rights fallback and the failure numbers.
#include <cerrno>
#include <filesystem>
#include <functional>

#include "platform/byte_text.h"
#include "platform/failure_numbers.h"
#include "platform/file_system.h"
#include "platform/run_failure.h"
#include "support/foundation_helpers.h"
#include "support/game_test.h"

namespace zorvik::testing {
namespace {

class PlatformFileTest : public GameTest {
 protected:
  // Writes past the FileSystem under test, so its kept listing does not learn of files put there
  // after it was made.
  void put(const std::string& name, const Bytes& bytes) { gamekit::writeBytes(pathOf(name), bytes); }
  std::vector<std::string> names() const { return namesIn(gameDirectory); }

  // Runs on the fixture's system, where the tests order failures and count the operations.
  FileSystem files{system};
};

// The failure number of what action raises; -1 when it raises nothing.
int failureOf(const std::function<void()>& action) {
  // Only a RunFailure is turned into a number. Any other exception passes through and fails the
  // test.
  try {
    action();
  } catch (const RunFailure& failure) {
    return failure.number();
  }
  return -1;
}

// Gives an empty text when nothing is raised, so a search for a path or a reason in it fails as
// well.
std::string failureText(const std::function<void()>& action) {
  try {
    action();
  } catch (const RunFailure& failure) {
    return failure.what();
  }
  return {};
}

// --- File ---------------------------------------------------------------------

TEST_F(PlatformFileTest, ReadsPastTheEndYieldZerosAndDoNotGrowTheFile) {
  put("PDATA.HST", {1, 2, 3});
  File file = files.open(gameDirectory, "PDATA.HST");

  // Filled with 0xee so that zeros in the result can only come from the read.
  Bytes buffer(8, 0xee);
  // Offsets count from 0, so offset 1 leaves two bytes of the three. The result counts only those,
  // although all eight bytes of the buffer are set.
  EXPECT_EQ(file.read(1, buffer), 2u);
  EXPECT_EQ(buffer, (Bytes{2, 3, 0, 0, 0, 0, 0, 0}));
  Bytes far(4, 0xee);
  // A read that starts far behind the end is no failure: it counts 0 bytes and still clears the
  // buffer.
  EXPECT_EQ(file.read(1000, far), 0u);
  EXPECT_EQ(far, Bytes(4, 0));
  EXPECT_EQ(file.size(), 3);
  file.close();
  EXPECT_EQ(bytesOf("PDATA.HST"), (Bytes{1, 2, 3}));
}

TEST_F(PlatformFileTest, OpeningNeverShortensAndWritesPastTheEndExtend) {
  Bytes original = patternBytes(10);
  put("SHIP.HST", original);
  File file = files.open(gameDirectory, "SHIP.HST");
  EXPECT_EQ(file.size(), 10);

  // A write inside the file replaces two bytes and leaves the size at 10.
  file.write(0, Bytes{9, 9});
  EXPECT_EQ(file.size(), 10);
  // Offset 14 is four bytes behind the end. Offsets 10 to 13 become zeros, and the size is 14 + 1
  // = 15.
  file.write(14, Bytes{7});
  EXPECT_EQ(file.size(), 15);
  file.close();

  Bytes expected = original;
  expected[0] = 9;
  expected[1] = 9;
  expected.insert(expected.end(), {0, 0, 0, 0, 7});
  EXPECT_EQ(bytesOf("SHIP.HST"), expected);
}

TEST_F(PlatformFileTest, MissingFileIsCreatedEmptyInCapitalsUnlessOnlyAskedForAnExistingOne) {
  // Absence is an empty result here and not a failure, and the directory stays empty.
  EXPECT_FALSE(files.openExisting(gameDirectory, "PDATA.HST").has_value());
  EXPECT_TRUE(names().empty());

  File file = files.open(gameDirectory, "ZORVIK.LOG");
  EXPECT_EQ(file.size(), 0);
  file.close();
  EXPECT_EQ(names(), std::vector<std::string>{"ZORVIK.LOG"});
}

TEST_F(PlatformFileTest, PositionBelowOneIsFailureSixtyThree) {
  put("ZORVIK.DAT", {1, 2, 3, 4});
  File file = files.open(gameDirectory, "ZORVIK.DAT");
  Bytes buffer(2);
  // The offset counts from 0 but the rule is about positions from 1: offset -1 is position 0 and
  // fails, offset 0 is position 1 and works.
  EXPECT_EQ(failureOf([&] { file.read(-1, buffer); }), 63);
  EXPECT_EQ(failureOf([&] { file.write(-1, Bytes{5}); }), 63);
  EXPECT_EQ(failureOf([&] { file.read(0, buffer); }), -1);  // byte position 1 is the first
  file.close();
  EXPECT_EQ(bytesOf("ZORVIK.DAT"), (Bytes{1, 2, 3, 4}));
}

TEST_F(PlatformFileTest, InjectedFailuresCarryTheirNumberAndNameTheFile) {
  put("MESS.TMP", {1});
  // All three are ordered before the open, which none of them touches. Each strikes at its own
  // operation, so one file can show them in turn.
  system.failOn(Operation::write, "MESS.TMP", ENOSPC);
  system.failOn(Operation::read, "MESS.TMP", EIO);
  system.failOn(Operation::close, "MESS.TMP", EIO);
  File file = files.open(gameDirectory, "MESS.TMP");
  Bytes buffer(1);

  EXPECT_EQ(failureOf([&] { file.write(0, Bytes{2}); }), 61);
  EXPECT_EQ(failureOf([&] { file.read(0, buffer); }), 57);
  // A failing close is raised as well and not swallowed. Its text must carry the full path and the
  // system's own words for the error.
  std::string text = failureText([&] { file.close(); });
  EXPECT_NE(text.find(pathOf("MESS.TMP")), std::string::npos) << text;
  EXPECT_NE(text.find("Input/output error"), std::string::npos) << text;
}

// --- names that ignore letter case ---------------------------------------------

// On POSIX several case variants of a name can lie side by side, and the
// file system picks one itself.
#ifndef _WIN32
TEST_F(PlatformFileTest, ExactNameWinsOverCaseVariants) {
  put("zorvik.cfg", {1});
  put("ZORVIK.CFG", {2, 2});
  // The two files differ in size, so the size tells which one was opened.
  File file = files.open(gameDirectory, "ZORVIK.CFG");
  EXPECT_EQ(file.path(), pathOf("ZORVIK.CFG"));
  EXPECT_EQ(file.size(), 2);
}

TEST_F(PlatformFileTest, FirstCaseVariantInByteOrderIsUsedAndNothingIsCreated) {
  put("zorvik.cfg", {1});
  put("zORVIK.cfg", {2, 2});
  put("Zorvik.cfg", {3, 3, 3});
  // This name and the next are longer and shorter than the one asked for. They must not count as
  // variants of it.
  put("ZORVIK.CFG.OLD", {4});
  put("ZORVIK.CF", {5});
  auto before = names();

  File file = files.open(gameDirectory, "ZORVIK.CFG");

  // 'Z' (90) sorts before 'z' (122), and "zO" before "zo".
  EXPECT_EQ(file.path(), pathOf("Zorvik.cfg"));
  EXPECT_EQ(file.size(), 3);
  // The write goes to the variant that was found, so no second file in capitals appears beside it.
  file.write(3, Bytes{9});
  file.close();
  EXPECT_EQ(bytesOf("Zorvik.cfg"), (Bytes{3, 3, 3, 9}));
  EXPECT_EQ(names(), before);
}

TEST_F(PlatformFileTest, DirectoryIsListedOnlyForMissingNamesAndOnlyOnce) {
  put("PDATA.HST", {1});
  put("ship.hst", {2});
  put("Ship.hst", {3});
  put("scd.HST", {4});

  files.open(gameDirectory, "PDATA.HST").close();
  EXPECT_EQ(system.count(Operation::list), 0);
  // Two variants exist, and 'S' (83) sorts before 's' (115). This is the first name without an
  // exact match, so the one listing is made here.
  EXPECT_EQ(files.open(gameDirectory, "SHIP.HST").name(), "Ship.hst");
  // Answered from the kept listing.
  EXPECT_EQ(files.open(gameDirectory, "SCD.HST").name(), "scd.HST");
  File created = files.open(gameDirectory, "ZORVIK.LOG");
  EXPECT_EQ(system.count(Operation::list), 1);

  // The kept listing follows what this file system itself creates, removes
  // and renames.
  EXPECT_EQ(files.entryFor(gameDirectory, "zorvik.log"), "ZORVIK.LOG");
  files.remove(gameDirectory, "Ship.hst");
  // With the first variant gone, the next one in order takes its place, without a new look at the
  // directory.
  EXPECT_EQ(files.entryFor(gameDirectory, "SHIP.HST"), "ship.hst");
  files.rename(gameDirectory, "ship.hst", "SHIP.OLD");
  EXPECT_EQ(files.entryFor(gameDirectory, "SHIP.HST"), std::nullopt);
  EXPECT_EQ(files.entryFor(gameDirectory, "ship.old"), "SHIP.OLD");
  EXPECT_EQ(system.count(Operation::list), 1);
  // The names are in byte order, so capitals come before "scd.HST".
  EXPECT_EQ(names(), (std::vector<std::string>{"PDATA.HST", "SHIP.OLD", "ZORVIK.LOG", "scd.HST"}));
}

#else
// On Windows the system itself finds a name in any case: the exact open
// succeeds, and no listing is made for it.
TEST_F(PlatformFileTest, NameInAnyCaseIsOpenedByTheSystemAndNothingIsCreated) {
  put("Zorvik.cfg", {3, 3, 3});
  auto before = names();

  File file = files.open(gameDirectory, "ZORVIK.CFG");

  EXPECT_EQ(file.size(), 3);
  file.write(3, Bytes{9});
  file.close();
  EXPECT_EQ(bytesOf("Zorvik.cfg"), (Bytes{3, 3, 3, 9}));
  EXPECT_EQ(names(), before);
  EXPECT_EQ(system.count(Operation::list), 0);
}

TEST_F(PlatformFileTest, DirectoryIsListedOnlyForMissingNamesAndOnlyOnce) {
  put("PDATA.HST", {1});
  put("ship.hst", {2});
  put("scd.HST", {4});

  // Sizes are checked here and not names, because the system opens the file under the name that
  // was asked for.
  EXPECT_EQ(files.open(gameDirectory, "PDATA.HST").size(), 1);
  EXPECT_EQ(files.open(gameDirectory, "SHIP.HST").size(), 1);
  EXPECT_EQ(files.open(gameDirectory, "SCD.HST").size(), 1);
  EXPECT_EQ(system.count(Operation::list), 0);
  // The first name that the system itself does not find, so this is where the listing is made,
  // before the file is created.
  File created = files.open(gameDirectory, "ZORVIK.LOG");
  EXPECT_EQ(system.count(Operation::list), 1);

  // The kept listing follows what this file system itself creates, removes
  // and renames.
  EXPECT_EQ(files.entryFor(gameDirectory, "zorvik.log"), "ZORVIK.LOG");
  files.remove(gameDirectory, "scd.HST");
  // Unlike in the test for the other systems, there was just one variant, so nothing is left to
  // find.
  EXPECT_EQ(files.entryFor(gameDirectory, "SCD.HST"), std::nullopt);
  files.rename(gameDirectory, "ship.hst", "SHIP.OLD");
  EXPECT_EQ(files.entryFor(gameDirectory, "SHIP.HST"), std::nullopt);
  EXPECT_EQ(files.entryFor(gameDirectory, "ship.old"), "SHIP.OLD");
  EXPECT_EQ(system.count(Operation::list), 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"PDATA.HST", "SHIP.OLD", "ZORVIK.LOG"}));
}
#endif

TEST_F(PlatformFileTest, FailedOpenOrListingIsAFailureAndCreatesNothing) {
  // Persistent, because a refused open is tried again with lesser rights, and each of those tries
  // has to be refused too.
  system.failOn(Operation::open, "ZORVIK.CFG", EACCES, 1, /*persistent=*/true);
  EXPECT_EQ(failureOf([&] { files.open(gameDirectory, "ZORVIK.CFG"); }), 75);
  EXPECT_EQ(system.count(Operation::list), 0) << "only a missing name is looked for";

  system.failOn(Operation::list, gameDirectory, EIO);
  // Without the listing it is not known whether a variant of the name exists, so the open fails
  // instead of creating a file that might stand beside it.
  EXPECT_EQ(failureOf([&] { files.open(gameDirectory, "ZORVIK.LOG"); }), 57);
  EXPECT_EQ(failureOf([&] { files.openExisting(gameDirectory, "PDATA.HST"); }), -1);  // listing works again
  EXPECT_TRUE(names().empty());
}

TEST_F(PlatformFileTest, FailedLookAtWhatAnOpenOpenedIsAFailure) {
  put("ZORVIK.CFG", {1});
  // The open itself succeeds here, and the failure comes when the opened file is examined.
  system.failOn(Operation::status, "ZORVIK.CFG", EIO);
  EXPECT_EQ(failureOf([&] { files.open(gameDirectory, "ZORVIK.CFG"); }), 57);
  // The caller gets no File from a failed open and so could not close the descriptor itself.
  EXPECT_EQ(system.count(Operation::close, "ZORVIK.CFG"), 1) << "the descriptor is closed again at once";
}

TEST_F(PlatformFileTest, FileInPlaceOfADirectoryInThePathIsFailureSeventySix) {
  put("plain", {1});
  std::string notADirectory = pathOf("plain") + kSeparator;
  EXPECT_EQ(failureOf([&] { files.open(notADirectory, "ZORVIK.CFG"); }), 76);
  // A missing directory gives the same number as a file in its place, and it is not created on the
  // way.
  EXPECT_EQ(failureOf([&] { files.open(folder("missing"), "ZORVIK.CFG"); }), 76);
  EXPECT_EQ(names(), std::vector<std::string>{"plain"});
}

TEST_F(PlatformFileTest, DirectoryWhereAFileShouldBeIsFailureSeventyFive) {
  std::filesystem::create_directory(pathOf("ZORVIK.CFG"));
  // Exists only in small letters, so it is found through the listing. A directory must be refused
  // on that path as well as on the exact one, and no file may be created beside it.
  std::filesystem::create_directory(pathOf("zorvik.dat"));
  EXPECT_EQ(failureOf([&] { files.open(gameDirectory, "ZORVIK.CFG"); }), 75);
  EXPECT_EQ(failureOf([&] { files.open(gameDirectory, "ZORVIK.DAT"); }), 75);
  EXPECT_EQ(names(), (std::vector<std::string>{"ZORVIK.CFG", "zorvik.dat"}));
}

// --- the rights fallback ---------------------------------------------------------

TEST_F(PlatformFileTest, ReadOnlyFileOpensAndFailsOnlyAtItsFirstWrite) {
  put("HULLSPEC.DAT", {1, 2, 3});
  system.makeReadOnly(pathOf("HULLSPEC.DAT"));

  File file = files.open(gameDirectory, "HULLSPEC.DAT");
  // Read and write, then write alone, then read alone.
  EXPECT_EQ(system.touched(Operation::open), std::vector<std::string>(3, "HULLSPEC.DAT"));
  EXPECT_EQ(file.access(), OpenAccess::readOnly);
  Bytes buffer(3);
  file.read(0, buffer);
  EXPECT_EQ(buffer, (Bytes{1, 2, 3}));
  EXPECT_EQ(file.size(), 3);
  // The missing right to write shows only when it is needed, so files that are just read work
  // without it.
  EXPECT_EQ(failureOf([&] { file.write(0, Bytes{9}); }), 75);
  file.close();
  EXPECT_EQ(bytesOf("HULLSPEC.DAT"), (Bytes{1, 2, 3}));
}

TEST_F(PlatformFileTest, ReadOnlyFileRefusesToBeCutWithTheSameNumberAndSaysWhy) {
  put("ZORVIK2.DAT", patternBytes(1200));
  system.makeReadOnly(pathOf("ZORVIK2.DAT"));
  File file = files.open(gameDirectory, "ZORVIK2.DAT");

  EXPECT_EQ(failureOf([&] { file.cutTo(1000); }), 75);
  // The refused cut is repeated to get its text. The first refusal changed nothing, so the second
  // meets the same state.
  std::string cut = failureText([&] { file.cutTo(1000); });
  std::string written = failureText([&] { file.write(0, Bytes{1}); });
  for (const std::string& text : {cut, written}) {
    EXPECT_NE(text.find(pathOf("ZORVIK2.DAT")), std::string::npos) << text;
    EXPECT_NE(text.find("allows reading only"), std::string::npos) << text;
  }
  EXPECT_EQ(bytesOf("ZORVIK2.DAT"), patternBytes(1200));
}

TEST_F(PlatformFileTest, OpenRefusedForReadingIsRetriedForWritingAlone) {
  put("CLOAKC.HST", {1, 2});
  // Strikes only once: the open for reading and writing is refused, and the next try, for writing
  // alone, goes through. That makes two opens, and the try for reading alone is not needed.
  system.failOn(Operation::open, "CLOAKC.HST", EPERM);

  File file = files.open(gameDirectory, "CLOAKC.HST");
  EXPECT_EQ(system.touched(Operation::open).size(), 2u);
  // The byte behind it stays, because opening for writing alone does not empty the file either.
  file.write(0, Bytes{7});
  Bytes buffer(1);
  std::string text = failureText([&] { file.read(0, buffer); });
  EXPECT_NE(text.find("allows writing only"), std::string::npos) << text;
  EXPECT_EQ(failureOf([&] { file.read(0, buffer); }), 75);
  file.close();
  EXPECT_EQ(bytesOf("CLOAKC.HST"), (Bytes{7, 2}));
}

TEST_F(PlatformFileTest, OpenRefusedThreeTimesOrForAnotherReasonFails) {
  put("SCD.HST", {1});
  system.failOn(Operation::open, "SCD.HST", EACCES, 1, /*persistent=*/true);
  EXPECT_EQ(failureOf([&] { files.open(gameDirectory, "SCD.HST"); }), 75);
  // One try each for both rights, for writing alone and for reading alone. After the third refusal
  // the open gives up.
  EXPECT_EQ(system.touched(Operation::open).size(), 3u);

  put("SHIPXY.HST", {1});
  system.failOn(Operation::open, "SHIPXY.HST", EBUSY);
  EXPECT_EQ(failureOf([&] { files.open(gameDirectory, "SHIPXY.HST"); }), 70);
  EXPECT_EQ(system.touched(Operation::open).size(), 4u);  // a locked file is not retried
}

// --- failure numbers ---------------------------------------------------------------

TEST(FailureNumberTest, OperatingSystemErrorsMapToTheRunsNumbers) {
  // ENOENT stands for a missing directory, because a missing file is either created or reported as
  // absent before it gets this far. Hence it shares 76 with ENOTDIR. Errors without a closer
  // match, such as EXDEV or ENOMEM, end up at 75.
  const std::vector<std::pair<int, int>> table = {
      {ENOENT, 76}, {ENOTDIR, 76},      {EACCES, 75}, {EPERM, 75},  {EISDIR, 75},  {EROFS, 75},
      {ENOSPC, 61}, {EFBIG, 61},  {ENAMETOOLONG, 64}, {EINVAL, 64}, {EILSEQ, 64},
      {EMFILE, 67}, {ENFILE, 67},       {EBUSY, 70},  {ETXTBSY, 70}, {EAGAIN, 70}, {EIO, 57},
      {EBADF, 75},  {EXDEV, 75},        {ELOOP, 75},  {ENOMEM, 75},
  };
  for (const auto& [error, number] : table) {
    EXPECT_EQ(failure::numberForErrno(error), number) << "errno " << error;
  }
#ifdef EDQUOT  // not on Windows
  // A used-up quota counts as a full disk, like ENOSPC.
  EXPECT_EQ(failure::numberForErrno(EDQUOT), 61);
#endif
}

TEST(ByteTextTest, TextMayReachButNotPassItsLimit) {
  std::string text(32760, 'a');
  // 32760 + 7 = 32767, exactly the limit, is still allowed.
  appendText(text, "1234567");
  EXPECT_EQ(text.size(), 32767u);
  EXPECT_EQ(failureOf([&] { appendText(text, "x"); }), 5);
  // The append is all or nothing: a refused one leaves the text at its old length.
  EXPECT_EQ(text.size(), 32767u);

  std::string short_text = " all ok!";
  // 8 + 32760 = 32768, one too many. Neither part passes the limit alone, so it is the sum that is
  // checked, and before anything is added.
  EXPECT_EQ(failureOf([&] { appendText(short_text, std::string(32760, 'n')); }), 5);
  EXPECT_EQ(short_text, " all ok!");
}

}  // namespace
}  // namespace zorvik::testing
