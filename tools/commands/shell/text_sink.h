#pragma once

#include <string>
#include <string_view>

#include "platform/console.h"

namespace zorvik::tools {

// A turn's console or standard error, kept to be shown when the turn is
// over; colour is not kept.
class TextSink : public ConsoleSink {
 public:
  void write(std::string_view text) override { text_ += text; }
  void setColour(Colour) override {}
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace zorvik::tools
