#pragma once

#include <string>
#include <string_view>

#include "platform/console.h"

namespace zorvik::testing {

// Console text as a string. text() is what the user reads: the console's
// line end shows as "\n" on every platform. Colour changes are kept apart,
// as "<4>" and "<7>" marks in coloured(); written() holds the bytes exactly
// as they were written.
class CapturedConsole : public ConsoleSink {
 public:
  void write(std::string_view text) override {
    written_ += text;
    std::string readable = asRead(text);
    text_ += readable;
    coloured_ += readable;
  }
  void setColour(Colour colour) override {
    coloured_ += '<';
    coloured_ += std::to_string(static_cast<int>(colour));
    coloured_ += '>';
  }

  const std::string& text() const { return text_; }
  const std::string& coloured() const { return coloured_; }
  const std::string& written() const { return written_; }

 private:
  static std::string asRead(std::string_view text) {
    std::string readable;
    while (!text.empty()) {
      if (text.starts_with(Console::kLineEnd)) {
        readable += '\n';
        text.remove_prefix(Console::kLineEnd.size());
        continue;
      }
      readable += text.front();
      text.remove_prefix(1);
    }
    return readable;
  }

  std::string text_;
  std::string coloured_;
  std::string written_;
};

}  // namespace zorvik::testing
