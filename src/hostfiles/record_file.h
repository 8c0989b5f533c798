#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/file.h"

namespace zorvik {

// A host file of Count fixed-size records behind two leading bytes of the
// host's, with whatever the host keeps after them. Records are numbered from
// 1; the file's size is not consulted, so a record past the end reads zeros.
// A pass takes all records in one read and writes back in one write per run
// of records, because the records are small and the file is walked whole.
template <typename Record, int Count>
class RecordFile {
  static_assert(std::is_trivially_copyable_v<Record>);

 public:
  static constexpr int kRecordCount = Count;
  static constexpr std::int64_t kLeadBytes = 2;
  static constexpr std::int64_t kRecordsEnd = kLeadBytes + std::int64_t{sizeof(Record)} * Count;

  // All records; [0] is record 1.
  std::vector<Record> readAll() {
    std::vector<Record> records(Count);
    file_.read(kLeadBytes, std::as_writable_bytes(std::span(records)));
    return records;
  }

  // Records first … last of records (numbered from 1), in one write.
  void writeRange(const std::vector<Record>& records, int first, int last) {
    if (first < 1 || last > Count || first > last || records.size() != std::size_t{Count}) {
      throw std::out_of_range(file_.path() + " has no records " + std::to_string(first) + " … " +
                              std::to_string(last));
    }
    auto run = std::span(records).subspan(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
    file_.write(kLeadBytes + std::int64_t{sizeof(Record)} * (first - 1), std::as_bytes(run));
  }
  void writeAll(const std::vector<Record>& records) { writeRange(records, 1, Count); }

  void close() { file_.close(); }

 protected:
  explicit RecordFile(File file) : file_(std::move(file)) {}

  File file_;
};

}  // namespace zorvik
