#include "platform/byte_text.h"

#include "platform/failure_numbers.h"
#include "platform/run_failure.h"

namespace zorvik {

void appendText(std::string& text, std::string_view addition) {
  if (text.size() + addition.size() > kMaximumTextLength) {
    throw RunFailure(failure::kTextTooLong, "a text would grow past " + std::to_string(kMaximumTextLength) +
                                                " bytes");
  }
  text.append(addition);
}

void appendLine(std::string& text, std::string_view line) {
  appendText(text, line);
  appendText(text, std::string_view(&kCR, 1));
}

}  // namespace zorvik

namespace zorvik {

std::string signedDecimal(std::int64_t value) {
  // Negate through unsigned so that the most negative value cannot overflow.
  std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  // Appended rather than "-" + digits: g++ 12 warns falsely (-Wrestrict) about
  // a literal joined in front of a temporary string at -O3.
  std::string text(1, value < 0 ? '-' : ' ');
  text += std::to_string(magnitude);
  return text;
}

std::string asciiLowered(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = asciiLower(c);
  return lowered;
}

std::string asciiUppered(std::string_view text) {
  std::string uppered(text);
  for (char& c : uppered) c = asciiUpper(c);
  return uppered;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (asciiLower(a[k]) != asciiLower(b[k])) return false;
  }
  return true;
}

}  // namespace zorvik
