#pragma once

#include <cstdint>
#include <span>

namespace zorvik {

// CRC-32 (the common reflected polynomial 0xEDB88320), continued from crc so
// that a long run of bytes can be checked piece by piece; start with 0.
std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);

}  // namespace zorvik
