#pragma once

#include <string_view>

namespace zorvik {

// How a platform writes the path in front of a file name: the separator that
// ends a directory, and whether letters are folded to capitals (where the file
// system ignores letter case, as the host's DOS conventions assume).
struct PathStyle {
  char separator;
  bool capitals;
};

inline constexpr PathStyle kDosPaths{'\\', true};
// Linux paths are case-sensitive: a tail folded to capitals would miss them.
inline constexpr PathStyle kPosixPaths{'/', false};

// The one place where the platforms part; everything else that differs lives
// in the files the build picks for the platform (posix_*.cc, windows_*.cc).
// kNativeSeparators: every character that the system takes as the end of a
// directory in a path.
#ifdef _WIN32
inline constexpr PathStyle kNativePaths = kDosPaths;
inline constexpr std::string_view kNativeSeparators = "\\/";
inline constexpr std::string_view kNativeLineEnd = "\r\n";
#else
inline constexpr PathStyle kNativePaths = kPosixPaths;
inline constexpr std::string_view kNativeSeparators = "/";
inline constexpr std::string_view kNativeLineEnd = "\n";
#endif

}  // namespace zorvik
