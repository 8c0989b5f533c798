#include "platform/windows_console_sink.h"

#include <windows.h>

#include <algorithm>

namespace zorvik {

namespace {

constexpr WORD kForeground = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE | FOREGROUND_INTENSITY;

WORD attributesOf(HANDLE console) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(console, &info)) return FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
  return info.wAttributes;
}

}  // namespace

bool WindowsConsoleSink::isConsole(void* handle) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleScreenBufferInfo(handle, &info);
}

WindowsConsoleSink::WindowsConsoleSink(void* console) : console_(console), original_(attributesOf(console)) {}

WindowsConsoleSink::~WindowsConsoleSink() {
  if (changed_) SetConsoleTextAttribute(console_, original_);
}

void WindowsConsoleSink::write(std::string_view text) {
  while (!text.empty()) {
    DWORD put = 0;
    auto piece = static_cast<DWORD>(std::min<std::size_t>(text.size(), 1u << 16));
    // Console text is a courtesy: what the console does not take is dropped.
    if (!WriteFile(console_, text.data(), piece, &put, nullptr) || put == 0) return;
    text.remove_prefix(put);
  }
}

void WindowsConsoleSink::setColour(Colour colour) {
  // Light grey is the program's normal colour: the console gets back its own
  // rather than grey forced on it.
  WORD attributes = colour == Colour::red ? static_cast<WORD>((original_ & ~kForeground) | FOREGROUND_RED) : original_;
  changed_ = SetConsoleTextAttribute(console_, attributes) != 0 || changed_;
}

}  // namespace zorvik
