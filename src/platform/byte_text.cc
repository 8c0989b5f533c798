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

}  // namespace zorvik

namespace zorvik {

std::string signedDecimal(std::int64_t value) {
  // Negate through unsigned so that the most negative value cannot overflow.
  std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  return (value < 0 ? "-" : " ") + std::to_string(magnitude);
}

}  // namespace zorvik
