#pragma once

// Raw byte helpers for the host file tests: they place values at the host's
// offsets on their own, so a layout fault in the record types cannot hide
// behind the same fault in the expectation.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "gamekit/game_builder.h"
#include "platform/run_failure.h"

namespace zorvik::testing::hostfiles {

using gamekit::Bytes;

inline void putInt16(Bytes& bytes, std::size_t offset, std::int16_t value) {
  if (bytes.size() < offset + 2) bytes.resize(offset + 2);
  auto raw = static_cast<std::uint16_t>(value);
  bytes[offset] = static_cast<std::uint8_t>(raw & 0xffu);
  bytes[offset + 1] = static_cast<std::uint8_t>(raw >> 8);
}

inline void putInt32(Bytes& bytes, std::size_t offset, std::int32_t value) {
  if (bytes.size() < offset + 4) bytes.resize(offset + 4);
  auto raw = static_cast<std::uint32_t>(value);
  for (std::size_t k = 0; k < 4; ++k) bytes[offset + k] = static_cast<std::uint8_t>((raw >> (8 * k)) & 0xffu);
}

inline void putText(Bytes& bytes, std::size_t offset, std::string_view text) {
  if (bytes.size() < offset + text.size()) bytes.resize(offset + text.size());
  for (std::size_t k = 0; k < text.size(); ++k) bytes[offset + k] = static_cast<std::uint8_t>(text[k]);
}

inline std::int32_t int32At(const Bytes& bytes, std::size_t offset) {
  std::uint32_t raw = 0;
  for (std::size_t k = 4; k-- > 0;) raw = (raw << 8) | bytes.at(offset + k);
  return static_cast<std::int32_t>(raw);
}

// count bytes, byte k being first + k (mod 256): easy to tell apart from zeros.
inline Bytes patternBytes(std::size_t count, std::uint8_t first) {
  Bytes bytes(count);
  for (std::size_t k = 0; k < count; ++k) bytes[k] = static_cast<std::uint8_t>(first + k);
  return bytes;
}

// Every file of a directory with its content, to compare a directory before
// and after a run.
inline std::map<std::string, Bytes> snapshot(const std::string& directory) {
  std::map<std::string, Bytes> files;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    files[entry.path().filename().string()] = gamekit::readBytes(entry.path().string());
  }
  return files;
}

// The run failure number that action raised, or 0 when it ended normally.
inline int failureNumberOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const RunFailure& failure) {
    return failure.number();
  }
  return 0;
}

}  // namespace zorvik::testing::hostfiles
