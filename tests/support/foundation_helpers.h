#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gamekit/game_builder.h"
#include "platform/byte_text.h"
#include "platform/platform_conventions.h"

namespace zorvik::testing {

// A name or path as the run writes a game directory: in capitals where the
// platform folds them (Windows), else as it is.
inline std::string inRunsCase(std::string path) {
  return kNativePaths.capitals ? asciiUppered(path) : path;
}

// Names in a directory, sorted by bytes.
inline std::vector<std::string> namesIn(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Every file of a directory with its bytes, to see what a run left alone.
// Anything but a plain file stands as the bytes "<other>": reading a FIFO
// would wait.
inline std::map<std::string, gamekit::Bytes> snapshotOf(const std::string& directory) {
  std::map<std::string, gamekit::Bytes> files;
  for (const std::string& name : namesIn(directory)) {
    std::error_code error;
    bool plain = std::filesystem::is_regular_file(std::filesystem::symlink_status(directory + name, error));
    files[name] = plain ? gamekit::readBytes(directory + name) : gamekit::Bytes{'<', 'o', 't', 'h', 'e', 'r', '>'};
  }
  return files;
}

inline gamekit::Bytes bytesOfText(const std::string& text) { return gamekit::Bytes(text.begin(), text.end()); }

inline std::string textOfBytes(const gamekit::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Little-endian 16-bit values one after the other, as the add-on's own files
// hold them.
inline gamekit::Bytes int16Bytes(const std::vector<std::int16_t>& values) {
  gamekit::Bytes bytes;
  for (std::int16_t value : values) {
    auto raw = static_cast<std::uint16_t>(value);
    bytes.push_back(static_cast<std::uint8_t>(raw & 0xffu));
    bytes.push_back(static_cast<std::uint8_t>(raw >> 8));
  }
  return bytes;
}

// The bytes of a text file, as written.
inline gamekit::Bytes textBytes(std::string_view text) { return gamekit::Bytes(text.begin(), text.end()); }

// count bytes of a pattern that no rule would write, to see whether a file was
// rewritten. It holds no byte 26, which the log treats specially.
inline gamekit::Bytes patternBytes(std::size_t count, std::uint8_t seed = 0x41) {
  gamekit::Bytes bytes(count);
  for (std::size_t k = 0; k < count; ++k) {
    bytes[k] = static_cast<std::uint8_t>((seed + k * 13) % 251 + 3);
    if (bytes[k] == 26) bytes[k] = 27;
  }
  return bytes;
}

}  // namespace zorvik::testing
