// The host's message outbox: index entries, header, encoding, and what a
// damaged or failing outbox leaves behind.
#include <algorithm>
#include <cerrno>
#include <initializer_list>
#include <string>
#include <vector>

#include "hostfiles/message_outbox.h"
#include "platform/byte_text.h"
#include "support/game_test.h"
#include "support/hostfiles_bytes.h"

namespace zorvik::testing {
namespace {

using hostfiles::failureNumberOf;
using hostfiles::putInt16;
using hostfiles::putInt32;

struct Entry {
  std::int16_t recipient;
  std::int32_t textStart;
  std::int16_t textLength;
};

// MESSPNT.TMP as the host reads it: the count, then 8 bytes per entry.
Bytes indexFile(std::int16_t count, const std::vector<Entry>& entries) {
  Bytes bytes;
  putInt16(bytes, 0, count);
  for (std::size_t k = 0; k < entries.size(); ++k) {
    putInt16(bytes, 2 + 8 * k, entries[k].recipient);
    putInt32(bytes, 4 + 8 * k, entries[k].textStart);
    putInt16(bytes, 8 + 8 * k, entries[k].textLength);
  }
  return bytes;
}

// How the host stores message bytes: shifted by 13, and whatever would pass
// 254 as a shifted blank.
Bytes stored(std::string_view message) {
  Bytes bytes;
  for (char c : message) {
    auto b = static_cast<std::uint8_t>(c);
    bytes.push_back(b <= 241 ? static_cast<std::uint8_t>(b + 13) : std::uint8_t{45});
  }
  return bytes;
}

Bytes joined(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class MessageOutboxTest : public GameTest {
 protected:
  void send(std::int16_t recipient, std::string_view kind, std::int16_t id, std::string_view text) {
    sendPlayerMessage(context().outbox, recipient, kind, id, text);
  }
  int failureOfSend(std::int16_t recipient, std::string_view kind, std::int16_t id, std::string_view text) {
    return failureNumberOf([&] { send(recipient, kind, id, text); });
  }
  Bytes index() const { return bytesOf("MESSPNT.TMP"); }
  Bytes texts() const { return bytesOf("MESS.TMP"); }
  // The host's changes come between runs: the next message is sent by a run
  // of its own.
  void writeIndex(const Bytes& bytes) {
    gamekit::writeBytes(pathOf("MESSPNT.TMP"), bytes);
    resetContext();
  }
  void writeTexts(const Bytes& bytes) {
    gamekit::writeBytes(pathOf("MESS.TMP"), bytes);
    resetContext();
  }
};

TEST_F(MessageOutboxTest, FirstMessageCreatesBothFilesInTheHostsForm) {
  send(4, "ps", 7, "AB");

  EXPECT_EQ(texts(), (Bytes{0x35, 0x3A, 0x7D, 0x80, 0x3D, 0x3D, 0x44, 0x36, 0x4E, 0x4F}));
  EXPECT_EQ(index(), indexFile(1, {{4, 1, 10}}));
  EXPECT_EQ(index().size(), 10u);
}

TEST_F(MessageOutboxTest, SecondMessageFollowsTheFirstDirectly) {
  std::string body = std::string("Hello") + kCR + "World" + kCR;
  send(4, "ps", 7, "AB");
  send(11, "g0", 0, body);

  EXPECT_EQ(index(), indexFile(2, {{4, 1, 10}, {11, 11, 20}}));
  EXPECT_EQ(texts(), joined(stored("(-ps007)AB"), stored("(-g0000)" + body)));
  auto messages = outbox();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1].recipient, 11);
  EXPECT_EQ(messages[1].text, "(-g0000)" + body);
}

TEST_F(MessageOutboxTest, EmptyTextSendsTheHeaderAlone) {
  send(5, "s0", 12, "");

  EXPECT_EQ(index(), indexFile(1, {{5, 1, 8}}));
  EXPECT_EQ(texts(), (Bytes{0x35, 0x3A, 0x80, 0x3D, 0x3D, 0x3E, 0x3F, 0x36}));
}

TEST_F(MessageOutboxTest, NewMessageGoesBehindThePreviousEntryWhateverTheTextFileHolds) {
  // Two messages of the host's, ending at byte 13; a stale entry 3 behind the
  // count, and an entry 4 that must survive.
  Bytes oldIndex = indexFile(2, {{3, 1, 5}, {6, 6, 7}, {1, 500, 20}, {9, 900, 30}});

  struct Case {
    const char* name;
    std::size_t textFileSize;
    std::size_t sizeAfter;
  };
  for (Case c : {Case{"longer text file: overwritten from byte 13, never shortened", 30, 30},
                 Case{"text file reaching into the new text: grown", 16, 22},
                 Case{"text file shorter than the previous entry's end", 5, 22}}) {
    SCOPED_TRACE(c.name);
    writeIndex(oldIndex);
    Bytes oldTexts = hostfiles::patternBytes(c.textFileSize, 0x90);
    writeTexts(oldTexts);

    send(2, "s0", 12, "XY");

    Bytes expectedIndex = indexFile(3, {{3, 1, 5}, {6, 6, 7}, {2, 13, 10}, {9, 900, 30}});
    EXPECT_EQ(index(), expectedIndex);
    Bytes expectedTexts = oldTexts;
    expectedTexts.resize(std::max(oldTexts.size(), std::size_t{12}), 0);
    Bytes message = stored("(-s0012)XY");
    hostfiles::putText(expectedTexts, 12, std::string(message.begin(), message.end()));
    EXPECT_EQ(texts(), expectedTexts);
    EXPECT_EQ(texts().size(), c.sizeAfter);
  }
}

TEST_F(MessageOutboxTest, EveryByteValueIsStoredShiftedAndNoByte255IsWritten) {
  send(1, "ps", 1, std::string{13, 32, static_cast<char>(241), static_cast<char>(242), static_cast<char>(255)});
  Bytes first = texts();
  EXPECT_EQ(Bytes(first.begin() + 8, first.end()), (Bytes{26, 45, 254, 45, 45}));

  std::string allBytes;
  for (int b = 0; b < 256; ++b) allBytes += static_cast<char>(b);
  send(1, "ps", 1, allBytes);
  Bytes both = texts();
  Bytes second(both.begin() + 13 + 8, both.end());
  ASSERT_EQ(second.size(), 256u);
  for (std::size_t b = 0; b < 256; ++b) {
    EXPECT_EQ(second[b], static_cast<std::uint8_t>(b <= 241 ? b + 13 : 45)) << "byte " << b;
  }
  EXPECT_EQ(std::count(both.begin(), both.end(), std::uint8_t{255}), 0);
  EXPECT_EQ(gamekit::int16At(index(), 2 + 8 + 6), 8 + 256) << "the length counts the bytes as given";
}

TEST_F(MessageOutboxTest, HeaderShowsTheLastThreeCharactersOfTheId) {
  struct Case {
    std::int16_t id;
    const char* form;
  };
  const std::vector<Case> cases{{0, "000"},   {5, "005"},   {42, "042"},  {123, "123"},    {1234, "234"},
                                {-5, "0-5"},  {-12, "-12"}, {-123, "123"}, {32767, "767"}, {-32768, "768"}};
  for (const Case& c : cases) send(3, "ps", c.id, "");

  auto messages = outbox();
  ASSERT_EQ(messages.size(), cases.size());
  for (std::size_t k = 0; k < cases.size(); ++k) {
    EXPECT_EQ(messages[k].text, std::string("(-ps") + cases[k].form + ")") << "id " << cases[k].id;
  }
}

TEST_F(MessageOutboxTest, RecipientsOutsideThePlayersSendNothingAndTouchNoFile) {
  for (std::int16_t recipient : std::initializer_list<std::int16_t>{0, 12, -1, -32768, 32767}) {
    SCOPED_TRACE(recipient);
    std::size_t callsBefore = system.calls().size();
    send(recipient, "ps", 7, "AB");
    EXPECT_EQ(system.calls().size(), callsBefore);
    EXPECT_FALSE(exists("MESSPNT.TMP"));
    EXPECT_FALSE(exists("MESS.TMP"));
  }

  send(1, "ps", 7, "AB");
  send(11, "ps", 7, "AB");
  Bytes indexBefore = index();
  Bytes textsBefore = texts();
  for (std::int16_t recipient : std::initializer_list<std::int16_t>{0, 12, -1}) send(recipient, "ps", 7, "AB");
  EXPECT_EQ(index(), indexBefore);
  EXPECT_EQ(texts(), textsBefore);
  EXPECT_EQ(index(), indexFile(2, {{1, 1, 10}, {11, 11, 10}}));
}

TEST_F(MessageOutboxTest, MessageOfTheTextLimitIsSentAndOneByteMoreFails) {
  send(2, "ps", 1, std::string(32767 - 8, 'a'));
  EXPECT_EQ(index(), indexFile(1, {{2, 1, 32767}}));
  EXPECT_EQ(texts().size(), 32767u);

  Bytes indexBefore = index();
  EXPECT_EQ(failureOfSend(2, "ps", 1, std::string(32767 - 7, 'a')), 5);
  EXPECT_EQ(index(), indexBefore);
  EXPECT_EQ(texts().size(), 32767u);
}

TEST_F(MessageOutboxTest, CountThatPutsTheEntryBeforeTheFileStartFailsAfterWritingTheNewCount) {
  struct Case {
    std::int16_t oldCount;
    std::int16_t newCount;
  };
  for (Case c : {Case{-1, 0}, Case{32767, -32768}, Case{-32768, -32767}, Case{-2, -1}}) {
    SCOPED_TRACE(c.oldCount);
    Bytes oldIndex = indexFile(c.oldCount, {{1, 1, 10}});
    writeIndex(oldIndex);
    Bytes oldTexts = hostfiles::patternBytes(10, 0x40);
    writeTexts(oldTexts);

    EXPECT_EQ(failureOfSend(4, "ps", 7, "AB"), 63);

    Bytes expectedIndex = oldIndex;
    putInt16(expectedIndex, 0, c.newCount);
    EXPECT_EQ(index(), expectedIndex);
    EXPECT_EQ(texts(), oldTexts);
  }
}

TEST_F(MessageOutboxTest, PreviousEntryBeyondTheIndexEndGivesStartZeroAndFails) {
  // The count says 3, but the file holds only entry 1.
  writeIndex(indexFile(3, {{1, 1, 10}}));
  Bytes oldTexts = hostfiles::patternBytes(10, 0x40);
  writeTexts(oldTexts);

  EXPECT_EQ(failureOfSend(4, "ps", 7, "AB"), 63);

  Bytes expectedIndex = indexFile(4, {{1, 1, 10}});
  expectedIndex.resize(26, 0);
  putInt16(expectedIndex, 26, 4);
  putInt32(expectedIndex, 28, 0);
  putInt16(expectedIndex, 32, 10);
  EXPECT_EQ(index(), expectedIndex);
  EXPECT_EQ(texts(), oldTexts);
}

// A message is sent into the run's images of the two files: a write the
// disk refuses fails at the commit, with its number.
TEST_F(MessageOutboxTest, WriteThatTheDiskRefusesFailsAtTheCommit) {
  writeIndex(indexFile(1, {{4, 1, 10}}));
  writeTexts(stored("(-ps007)AB"));
  system.failOn(Operation::write, "MESS.TMP", ENOSPC);

  EXPECT_EQ(failureOfSend(5, "ps", 8, "CD"), 0);
  EXPECT_EQ(system.count(Operation::write), 0) << "nothing reaches the disk before the commit";
  EXPECT_EQ(failureNumberOf([&] { commit(); }), 61);
}

}  // namespace
}  // namespace zorvik::testing
