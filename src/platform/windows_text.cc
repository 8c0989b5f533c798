#include "platform/windows_text.h"

#include <windows.h>

namespace zorvik {

std::string ansiFromWide(std::wstring_view text) {
  if (text.empty()) return {};
  // The flag is refused for a UTF-8 code page, which has no best fit anyway.
  DWORD flags = GetACP() == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  auto length = static_cast<int>(text.size());
  int size = WideCharToMultiByte(CP_ACP, flags, text.data(), length, nullptr, 0, nullptr, nullptr);
  std::string ansi(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, flags, text.data(), length, ansi.data(), size, nullptr, nullptr);
  return ansi;
}

bool wideFromAnsi(std::string_view text, std::wstring& wide) {
  wide.clear();
  if (text.empty()) return true;
  auto length = static_cast<int>(text.size());
  int size = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
  if (size == 0) return false;
  wide.resize(static_cast<std::size_t>(size));
  MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), length, wide.data(), size);
  return true;
}

}  // namespace zorvik
