#include "gamefiles/special_code_list.h"

#include <algorithm>
#include <string>

#include "platform/platform_conventions.h"

namespace zorvik::tools {

namespace {

constexpr std::size_t kLongestToken = 3;

bool isWhiteSpace(std::uint8_t byte) {
  return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r' || byte == '\v' || byte == '\f';
}

std::vector<std::string> tokensOf(std::span<const std::uint8_t> list) {
  std::vector<std::string> tokens;
  std::string token;
  for (std::uint8_t byte : list) {
    if (!isWhiteSpace(byte)) {
      token.push_back(static_cast<char>(byte));
      continue;
    }
    if (!token.empty()) tokens.push_back(std::move(token));
    token.clear();
  }
  if (!token.empty()) tokens.push_back(std::move(token));
  return tokens;
}

// A token longer than a code is no token of the list's: it makes nothing special.
bool covers(const std::string& token, std::string_view code) {
  return token.size() <= kLongestToken && code.starts_with(token);
}

}  // namespace

std::vector<std::string> codesMissingFrom(std::span<const std::uint8_t> list, const std::vector<std::string>& codes) {
  std::vector<std::string> tokens = tokensOf(list);
  std::vector<std::string> missing;
  for (const std::string& code : codes) {
    bool covered = std::any_of(tokens.begin(), tokens.end(), [&](const std::string& token) { return covers(token, code); });
    if (!covered && std::find(missing.begin(), missing.end(), code) == missing.end()) missing.push_back(code);
  }
  return missing;
}

std::string blankSeparated(const std::vector<std::string>& codes) {
  std::string text;
  for (const std::string& code : codes) {
    if (!text.empty()) text += ' ';
    text += code;
  }
  return text;
}

Bytes additionTo(std::span<const std::uint8_t> list, const std::vector<std::string>& codes) {
  Bytes addition;
  if (codes.empty()) return addition;
  static constexpr std::string_view kCrLf = "\r\n";
  bool crLf = std::search(list.begin(), list.end(), kCrLf.begin(), kCrLf.end()) != list.end();
  bool anyLineEnd = std::find(list.begin(), list.end(), std::uint8_t{'\n'}) != list.end();
  std::string_view lineEnd = crLf ? kCrLf : anyLineEnd ? std::string_view("\n") : kNativeLineEnd;
  auto append = [&](std::string_view text) { addition.insert(addition.end(), text.begin(), text.end()); };
  if (!list.empty() && !isWhiteSpace(list.back())) append(lineEnd);
  append(blankSeparated(codes));
  append(lineEnd);
  return addition;
}

}  // namespace zorvik::tools
