#include "gamefiles/printable_text.h"

#include <cstdint>

namespace zorvik::tools {

namespace {

std::string escaped(std::string_view bytes, bool backslashAsItIs) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(bytes.size());
  for (char c : bytes) {
    auto byte = static_cast<std::uint8_t>(c);
    if (byte >= 32 && byte < 127 && (byte != '\\' || backslashAsItIs)) {
      shown += c;
    } else if (byte == '\\') {
      shown += "\\\\";
    } else {
      shown += "\\x";
      shown += kDigits[byte >> 4];
      shown += kDigits[byte & 15];
    }
  }
  return shown;
}

}  // namespace

std::string printable(std::string_view bytes) { return escaped(bytes, false); }

std::string printableLine(std::string_view bytes) { return escaped(bytes, true); }

std::string utf8FromBytes(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (char c : bytes) {
    auto byte = static_cast<std::uint8_t>(c);
    if (byte < 0x80) {
      text += c;
    } else {
      text += static_cast<char>(0xC0 | (byte >> 6));
      text += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return text;
}

std::string bytesFromUtf8(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t k = 0; k < text.size(); ++k) {
    auto lead = static_cast<std::uint8_t>(text[k]);
    if (lead >= 0xC0 && k + 1 < text.size()) {
      auto next = static_cast<std::uint8_t>(text[++k]);
      bytes += static_cast<char>(((lead & 0x03) << 6) | (next & 0x3F));
    } else {
      bytes += text[k];
    }
  }
  return bytes;
}

}  // namespace zorvik::tools
