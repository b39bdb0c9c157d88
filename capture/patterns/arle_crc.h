#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The CRC register that keys every arle in the pattern database.
//
// CRC-32 table of the reflected polynomial 0xEDB88320, register started at
// kArleCrcStart, with no final inversion: the result is the bitwise complement
// of the usual CRC-32 of the same bytes. Database files depend on every bit of it.
inline constexpr std::uint32_t kArleCrcStart = 0xFFFFFFFFu;

// Feeds `bytes` into the register `crc` and returns the new register, so a CRC
// can be carried across several pieces (arle prefixes are looked up that way).
std::uint32_t arleCrc(std::span<const std::uint8_t> bytes, std::uint32_t crc = kArleCrcStart);
