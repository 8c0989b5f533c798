#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

#include "hostfiles/little_endian.h"
#include "platform/file.h"

namespace zorvik {

// A host file of 500 fixed-size records behind two leading bytes of the
// host's, with whatever the host keeps after them. Records are numbered from
// 1; the file's size is not consulted, so a record past the end reads zeros.
template <typename Record>
class RecordFile {
 public:
  static constexpr int kRecordCount = 500;
  static constexpr std::int64_t kRecordsEnd = 2 + std::int64_t{sizeof(Record)} * kRecordCount;

  Record readRecord(int index) {
    std::array<std::uint8_t, sizeof(Record)> bytes{};
    file_.read(offsetOf(index), bytes);
    return recordFromBytes<Record>(bytes);
  }
  // The whole record goes back, changed or not.
  void writeRecord(int index, const Record& record) { file_.write(offsetOf(index), bytesOf(record)); }
  void close() { file_.close(); }

 protected:
  explicit RecordFile(File file) : file_(std::move(file)) {}

 private:
  std::int64_t offsetOf(int index) const {
    if (index < 1 || index > kRecordCount) {
      throw std::out_of_range(file_.path() + " has no record " + std::to_string(index));
    }
    return 2 + std::int64_t{sizeof(Record)} * (index - 1);
  }

  File file_;
};

}  // namespace zorvik
