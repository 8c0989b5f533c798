#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>

namespace zorvik {

// Little-endian two's complement integers stored as raw bytes. A record made
// of these has no padding and no alignment, and reads like the file layout.
template <typename Value>
class LittleEndian {
  static_assert(std::is_integral_v<Value>);
  using Unsigned = std::make_unsigned_t<Value>;

 public:
  LittleEndian() = default;
  LittleEndian(Value value) { set(value); }  // NOLINT: reads like a field assignment

  Value get() const {
    Unsigned raw = 0;
    for (std::size_t i = sizeof(Value); i-- > 0;) raw = static_cast<Unsigned>((raw << 8) | bytes_[i]);
    return static_cast<Value>(raw);  // modular since C++20
  }
  void set(Value value) {
    auto raw = static_cast<Unsigned>(value);
    for (std::size_t i = 0; i < sizeof(Value); ++i) {
      bytes_[i] = static_cast<std::uint8_t>(raw & 0xffu);
      raw = static_cast<Unsigned>(raw >> 8);
    }
  }
  operator Value() const { return get(); }  // NOLINT: fields read like integers
  LittleEndian& operator=(Value value) {
    set(value);
    return *this;
  }

 private:
  std::uint8_t bytes_[sizeof(Value)] = {};
};

using Int16LE = LittleEndian<std::int16_t>;
using Int32LE = LittleEndian<std::int32_t>;
static_assert(sizeof(Int16LE) == 2 && alignof(Int16LE) == 1);
static_assert(sizeof(Int32LE) == 4 && alignof(Int32LE) == 1);

// Bytes of the host's that this program carries unchanged. They start as
// zeros however the record that holds them is made, so that a record that
// nothing has been read into yet holds no leftover memory.
template <std::size_t N>
struct HostBytes : std::array<std::uint8_t, N> {
  HostBytes() : std::array<std::uint8_t, N>{} {}
};

// Three raw bytes set by a player; compared byte for byte, never trimmed or
// case-folded.
struct FriendlyCode {
  std::array<char, 3> bytes{};

  bool is(std::string_view code) const {
    return code.size() == 3 && std::memcmp(bytes.data(), code.data(), 3) == 0;
  }
  void set(std::string_view code) {
    bytes.fill(' ');
    std::memcpy(bytes.data(), code.data(), code.size() < 3 ? code.size() : 3);
  }
  std::string_view text() const { return {bytes.data(), 3}; }
};
static_assert(sizeof(FriendlyCode) == 3);

// Copies a record out of, or into, its raw bytes.
template <typename Record>
Record recordFromBytes(std::span<const std::uint8_t, sizeof(Record)> bytes) {
  static_assert(std::is_trivially_copyable_v<Record>);
  Record record;
  std::memcpy(&record, bytes.data(), sizeof(Record));
  return record;
}

template <typename Record>
std::array<std::uint8_t, sizeof(Record)> bytesOf(const Record& record) {
  static_assert(std::is_trivially_copyable_v<Record>);
  std::array<std::uint8_t, sizeof(Record)> bytes;
  std::memcpy(bytes.data(), &record, sizeof(Record));
  return bytes;
}

}  // namespace zorvik
