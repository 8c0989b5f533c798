#pragma once

#include <cstddef>
#include <cstdlib>
#include <string_view>

namespace zorvik::testing {

// ZORVIK_FULL_SWEEPS=1 runs every case of the long sweeps; CI runs a sample.
inline bool fullSweeps() {
  const char* value = std::getenv("ZORVIK_FULL_SWEEPS");
  return value != nullptr && std::string_view(value) == "1";
}

// Under Wine each turn costs some thirty times what it costs on Linux, whose
// builds stop at every call of a sweep: the Windows build's sample takes
// every third, each sweep from another offset, and the first and the last.
#ifdef _WIN32
inline constexpr std::size_t kCallStride = 3;
#else
inline constexpr std::size_t kCallStride = 1;
#endif

// Whether a sweep over the calls first … last that takes every stride-th
// call from offset, and the first and the last, stops at call k.
inline bool sampleStopsAt(std::size_t k, std::size_t first, std::size_t last, std::size_t offset,
                          std::size_t stride) {
  return fullSweeps() || k == first || k == last || (k - first) % stride == offset % stride;
}

// Whether a sweep over the calls first … last stops at call k.
inline bool sweepStopsAt(std::size_t k, std::size_t first, std::size_t last, std::size_t offset) {
  return sampleStopsAt(k, first, last, offset, kCallStride);
}

// The sweeps whose every case forks a process or goes through a mounted
// file system cost more again under the sanitizers, which slow each turn
// some fifteenfold: there they stop at every fourth call of those taken above.
#ifdef ZORVIK_SANITIZED_BUILD
inline constexpr std::size_t kSanitizedCallStride = 4;
#else
inline constexpr std::size_t kSanitizedCallStride = 1;
#endif

inline bool heavySweepStopsAt(std::size_t k, std::size_t first, std::size_t last, std::size_t offset) {
  return sweepStopsAt(k, first, last, offset) && sampleStopsAt(k, first, last, offset, kSanitizedCallStride);
}

}  // namespace zorvik::testing
