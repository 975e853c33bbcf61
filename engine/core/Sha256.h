#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace lk {

// SHA-256 of a byte string (FIPS 180-4), small and self-contained: the game keeps only salted
// digests of its redeem codes, never the codes.
std::array<uint8_t, 32> Sha256(const std::string& data);
// The digest as 64 lower-case hex digits.
std::string Sha256Hex(const std::string& data);

}  // namespace lk
