#include "platform/directory_facts.h"

#include <windows.h>

#include "platform/windows_text.h"

namespace zorvik {

// Windows keeps rights in access lists and has no append-only or immutable
// directories: only the free space is asked.
DirectoryFacts directoryFacts(const std::string& directory) {
  DirectoryFacts facts;
  std::wstring wide;
  if (!wideFromAnsi(directory.empty() ? std::string(".\\") : directory, wide)) return facts;
  ULARGE_INTEGER available{};
  if (::GetDiskFreeSpaceExW(wide.c_str(), &available, nullptr, nullptr)) {
    facts.freeBytes = static_cast<std::int64_t>(available.QuadPart);
  }
  return facts;
}

std::optional<std::string> danglingLinkTarget(const std::string&) { return std::nullopt; }

}  // namespace zorvik
