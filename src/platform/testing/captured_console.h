#pragma once

#include <string>
#include <string_view>

#include "platform/console.h"

namespace zorvik::testing {

// Console text as a string. Colour changes are kept apart, as "<4>" and "<7>"
// marks in coloured, so that text compares as the user reads it.
class CapturedConsole : public ConsoleSink {
 public:
  void write(std::string_view text) override {
    text_ += text;
    coloured_ += text;
  }
  void setColour(Colour colour) override {
    coloured_ += '<';
    coloured_ += std::to_string(static_cast<int>(colour));
    coloured_ += '>';
  }

  const std::string& text() const { return text_; }
  const std::string& coloured() const { return coloured_; }

 private:
  std::string text_;
  std::string coloured_;
};

}  // namespace zorvik::testing
