#pragma once

#include <cstdint>

#include "platform/console.h"

namespace zorvik {

// Standard output on a Windows console. Colour goes through the console's
// text attributes, which every Windows console honours (Wine's too, which
// accepts virtual-terminal mode but shows the escapes as text); the console
// gets its own colours back at the end.
class WindowsConsoleSink : public ConsoleSink {
 public:
  // Whether handle is a console screen buffer rather than a file or pipe.
  static bool isConsole(void* handle);

  explicit WindowsConsoleSink(void* console);
  WindowsConsoleSink(const WindowsConsoleSink&) = delete;
  WindowsConsoleSink& operator=(const WindowsConsoleSink&) = delete;
  ~WindowsConsoleSink() override;

  void write(std::string_view text) override;
  void setColour(Colour colour) override;

 private:
  void* console_;
  std::uint16_t original_;  // the attributes the console had
  bool changed_ = false;
};

}  // namespace zorvik
