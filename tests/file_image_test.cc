// The run's images of its files: every read sees what the run wrote, on a
// small file read once and on a large one read where asked, and the commit
// leaves on the disk exactly what the same calls made at once would have.
#include <cerrno>
#include <random>

#include "platform/file_image.h"
#include "platform/file_system.h"
#include "platform/run_failure.h"
#include "support/hostfiles_bytes.h"
#include "support/game_test.h"

namespace zorvik::testing {
namespace {

class FileImageTest : public GameTest {
 protected:
  void put(const std::string& name, const Bytes& bytes) { gamekit::writeBytes(pathOf(name), bytes); }
};

// Draws writes (many of them appending or overlapping the ones before),
// reads and cuts, and makes each through an image and at once on a copy.
TEST_F(FileImageTest, ReadsAndTheCommitMatchTheSameCallsMadeAtOnce) {
  for (std::int64_t size : {std::int64_t{0}, std::int64_t{3000}, FileImage::kReadWhole + 4000}) {
    SCOPED_TRACE("file of " + std::to_string(size) + " bytes");
    std::mt19937 draw(static_cast<std::uint32_t>(size + 1));
    Bytes found(static_cast<std::size_t>(size));
    for (auto& byte : found) byte = static_cast<std::uint8_t>(draw());
    put("IMAGE.DAT", found);
    put("DIRECT.DAT", found);
    FileSystem held(system, nullptr, FileSystem::Writes::heldToCommit);
    FileSystem direct(system);
    File image = held.open(gameDirectory, "IMAGE.DAT");
    File disk = direct.open(gameDirectory, "DIRECT.DAT");
    std::int64_t span = size + 9000;
    for (int step = 0; step < 400; ++step) {
      auto at = static_cast<std::int64_t>(draw() % static_cast<std::uint32_t>(span));
      Bytes bytes(1 + draw() % 700);
      int what = static_cast<int>(draw() % 10);
      if (what < 5) {
        for (auto& byte : bytes) byte = static_cast<std::uint8_t>(draw());
        if (what == 0) at = image.size();  // an append
        image.write(at, bytes);
        disk.write(at, bytes);
      } else if (what < 9) {
        Bytes fromImage(bytes.size(), 0xee);
        Bytes fromDisk(bytes.size(), 0xdd);
        ASSERT_EQ(image.read(at, fromImage), disk.read(at, fromDisk)) << "step " << step;
        ASSERT_EQ(fromImage, fromDisk) << "step " << step;
      } else if (draw() % 8 == 0) {
        image.cutTo(at / 2);
        disk.cutTo(at / 2);
      }
      ASSERT_EQ(image.size(), disk.size()) << "step " << step;
    }
    EXPECT_EQ(bytesOf("IMAGE.DAT"), found) << "nothing reaches the disk before the commit";
    disk.close();
    held.commitImages();
    EXPECT_EQ(bytesOf("IMAGE.DAT"), bytesOf("DIRECT.DAT"));
  }
}

TEST_F(FileImageTest, FileHeldOpenFromItsFirstUseToTheCommit) {
  put("PDATA.HST", Bytes(100, 7));
  FileSystem held(system, nullptr, FileSystem::Writes::heldToCommit);
  for (int use = 0; use < 5; ++use) {
    File file = held.open(gameDirectory, "PDATA.HST");
    Bytes two(2);
    file.read(10, two);
    file.write(use, Bytes{static_cast<std::uint8_t>(use)});
    file.close();
  }
  EXPECT_EQ(system.count(Operation::open, "PDATA.HST"), 1);
  EXPECT_EQ(system.count(Operation::read, "PDATA.HST"), 1);
  EXPECT_EQ(system.count(Operation::close, "PDATA.HST"), 0);
  held.commitImages();
  EXPECT_EQ(system.count(Operation::write, "PDATA.HST"), 1) << "the five bytes are one run";
  EXPECT_EQ(system.count(Operation::close, "PDATA.HST"), 1);
  Bytes expected(100, 7);
  for (int use = 0; use < 5; ++use) expected[static_cast<std::size_t>(use)] = static_cast<std::uint8_t>(use);
  EXPECT_EQ(bytesOf("PDATA.HST"), expected);
}

// The rights fallback's one-way descriptors fail where the disk would: the
// first write to a file that reads only, the first read of one that writes
// only, whatever the image could have answered.
TEST_F(FileImageTest, OneWayDescriptorsFailAtTheirFirstRefusedCall) {
  put("ZORVIK.DAT", Bytes(10, 1));
  system.makeReadOnly(pathOf("ZORVIK.DAT"));
  FileSystem held(system, nullptr, FileSystem::Writes::heldToCommit);
  File readOnly = held.open(gameDirectory, "ZORVIK.DAT");
  Bytes some(4);
  EXPECT_EQ(readOnly.read(0, some), 4u);
  EXPECT_EQ(hostfiles::failureNumberOf([&] { readOnly.write(0, some); }), 75);
  EXPECT_EQ(hostfiles::failureNumberOf([&] { readOnly.cutTo(2); }), 75);
  EXPECT_EQ(hostfiles::failureNumberOf([&] { readOnly.write(-1, some); }), 63);
  held.commitImages();
  EXPECT_EQ(bytesOf("ZORVIK.DAT"), Bytes(10, 1));
}

// A file whose first bytes must reach the disk after the rest (an outbox
// index's count after its entries): a sync between the two, unless all the
// run wrote lies in the first unit the disk writes whole.
TEST_F(FileImageTest, LeadGoesLastWithASyncBetweenOnlyBeyondTheFirstWholeWrite) {
  struct Case {
    std::int64_t restEnd;
    std::vector<Operation> expected;
  };
  for (Case c : {Case{FileImage::kWholeWrite, {Operation::write, Operation::write, Operation::sync}},
                 Case{FileImage::kWholeWrite + 1,
                      {Operation::write, Operation::sync, Operation::write, Operation::sync}}}) {
    SCOPED_TRACE("written up to byte " + std::to_string(c.restEnd));
    put("INDEX.TMP", Bytes(2, 0));
    FileSystem held(system, nullptr, FileSystem::Writes::heldToCommit);
    File index = held.open(gameDirectory, "INDEX.TMP");
    index.write(2, Bytes(static_cast<std::size_t>(c.restEnd - 2), 0x41));
    index.write(0, Bytes{1, 0});
    index.writeLeadLast(2);
    std::size_t before = system.calls().size();
    held.commitImages();
    std::vector<Operation> made;
    for (std::size_t k = before; k < system.calls().size(); ++k) {
      const auto& call = system.calls()[k];
      if (call.path.ends_with("INDEX.TMP") && call.operation != Operation::close) made.push_back(call.operation);
    }
    EXPECT_EQ(made, c.expected);
    Bytes expected(static_cast<std::size_t>(c.restEnd), 0x41);
    expected[0] = 1;
    expected[1] = 0;
    EXPECT_EQ(bytesOf("INDEX.TMP"), expected);
  }
}

}  // namespace
}  // namespace zorvik::testing
