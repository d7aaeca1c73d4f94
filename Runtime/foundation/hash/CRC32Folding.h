// Internals of CRC32Update: the carry-less-multiply folding path, its constants and the
// zlib path it falls back to. Included by CRC32.cpp and the hash tests only.
//
// Polynomials over GF(2) are kept bit-reflected, as the CRC register is: in an n-bit
// value, bit j is the coefficient of x^(n-1-j). The CRC register (32 bits) after a message
// M of b bits, started from register c, is (c * x^b + M * x^32) mod P.
#pragma once

#include <cstddef>
#include <cstdint>

namespace CRC32Detail {

// P = x^32 + x^26 + x^23 + x^22 + x^16 + x^12 + x^11 + x^10 + x^8 + x^7 + x^5 + x^4 + x^2
// + x + 1 without its x^32 term, reflected.
constexpr uint32_t kReflectedPolynomial = 0xEDB88320u;

// x^k mod P, reflected: x^0 is bit 31, and each multiplication by x shifts right, folding
// the x^32 that falls out back in as P's lower terms.
constexpr uint32_t XPowModP(unsigned k)
{
    uint32_t value = 0x80000000u;
    for (unsigned i = 0; i < k; ++i)
        value = (value >> 1) ^ ((value & 1u) ? kReflectedPolynomial : 0u);
    return value;
}

// Reverses the lowest `bits` bits of v.
constexpr uint64_t ReflectBits(uint64_t v, unsigned bits)
{
    uint64_t out = 0;
    for (unsigned i = 0; i < bits; ++i)
        out |= ((v >> i) & 1u) << (bits - 1 - i);
    return out;
}

// floor(x^64 / P), a polynomial of degree 32, reflected over 33 bits (bit j is the
// coefficient of x^(32-j)): the Barrett reduction's quotient estimate.
constexpr uint64_t BarrettQuotient()
{
    // Long division in the plain order (bit i is x^i). The first step, x^64 minus P * x^32,
    // leaves (P - x^32) * x^32, which fits 64 bits; the quotient's x^32 is set by it.
    constexpr uint64_t plain = ReflectBits(kReflectedPolynomial, 32); // P without x^32
    uint64_t remainder = plain << 32;
    uint64_t quotient = uint64_t(1) << 32;
    for (int bit = 63; bit >= 32; --bit) {
        if ((remainder >> bit) & 1u) {
            quotient |= uint64_t(1) << (bit - 32);
            remainder ^= (plain << (bit - 32)) ^ (uint64_t(1) << bit);
        }
    }
    return ReflectBits(quotient, 33);
}

// P itself, reflected over 33 bits.
constexpr uint64_t kReflectedPolynomial33 = (uint64_t(kReflectedPolynomial) << 1) | 1u;

// Whether this processor runs the folding path (PCLMULQDQ and SSE 4.1).
bool FoldingSupported();

// The folding path; only where FoldingSupported(). Any length (under 4 bytes: zlib).
uint32_t UpdateFolding(uint32_t crc, const uint8_t* bytes, size_t length);

// Whether this processor runs the wide folding path (AVX-512 and VPCLMULQDQ), which
// CRC32Update takes from kWideMinimum bytes.
bool WideFoldingSupported();
constexpr size_t kWideMinimum = 512;

// The wide folding path; only where WideFoldingSupported(). Any length (shorter than
// kWideMinimum: the folding path).
uint32_t UpdateWideFolding(uint32_t crc, const uint8_t* bytes, size_t length);

// The zlib path, taken on processors without carry-less multiplication.
uint32_t UpdateZlib(uint32_t crc, const uint8_t* bytes, size_t length);

} // namespace CRC32Detail
