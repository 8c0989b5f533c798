#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zorvik {

// CR ends every line inside a player message; messages hold no line feed.
inline constexpr char kCR = '\r';

// Texts are byte strings, one byte per character, of at most this many bytes.
inline constexpr std::size_t kMaximumTextLength = 32767;

// Appends addition to text; a text that would grow past the limit is a run
// failure (number 5) and text stays as it was.
void appendText(std::string& text, std::string_view addition);

// Appends line and the CR that ends it, under the same limit.
void appendLine(std::string& text, std::string_view line);

// " 17" or "-5": a sign position (blank when not negative), then the digits.
std::string signedDecimal(std::int64_t value);

// The bytes of a text, for writing it to a file.
inline std::span<const std::uint8_t> textBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// ASCII letter case only: names in the game's files are bytes, and a byte
// above 127 is never a letter here whatever the locale says.
constexpr char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
std::string asciiLowered(std::string_view text);
std::string asciiUppered(std::string_view text);
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace zorvik
