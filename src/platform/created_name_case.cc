#include "platform/created_name_case.h"

#include <algorithm>
#include <optional>

#include "platform/byte_text.h"
#include "platform/file_system.h"

namespace zorvik {

namespace {

bool isLowerCase(std::string_view entry) {
  return std::none_of(entry.begin(), entry.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

std::optional<std::string_view> partnerOf(std::string_view name, const CreatedNameCase& rule) {
  for (const auto& [one, other] : rule.partners) {
    if (equalsIgnoringAsciiCase(name, one)) return other;
    if (equalsIgnoringAsciiCase(name, other)) return one;
  }
  return std::nullopt;
}

}  // namespace

std::string createdEntry(FileSystem& files, const std::string& directory, std::string_view name,
                         const CreatedNameCase& rule, PathStyle style) {
  if (style.capitals) return std::string(name);
  std::optional<std::string> model;
  if (std::optional<std::string_view> partner = partnerOf(name, rule)) model = files.entryFor(directory, *partner);
  if (!model) model = files.entryFor(directory, rule.leader);
  return model && isLowerCase(*model) ? asciiLowered(name) : asciiUppered(name);
}

}  // namespace zorvik
