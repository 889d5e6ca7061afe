/*
 * Computes the CRC-32 of a byte range, using eight lookup tables built once on the first call. It
 * takes eight bytes per step and then finishes any remaining bytes one at a time.
 */
#include "core/Crc32.h"

#include <array>

namespace velmur {

namespace {

// Eight tables: eight bytes a step, several times faster than a byte at a time.
using Tables = std::array<std::array<uint32_t, 256>, 8>;

Tables makeTables() {
    Tables t{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][n] = c;
    }
    // Table k advances table 0's entry by k more zero bytes, so the eight tables together absorb
    // eight input bytes in one step.
    for (uint32_t n = 0; n < 256; ++n)
        for (size_t k = 1; k < 8; ++k) t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFFu];
    return t;
}

}  // namespace

uint32_t Crc32::of(const void* data, size_t size, uint32_t previous) {
    static const Tables t = makeTables();
    const auto* p = static_cast<const unsigned char*>(data);
    // The complement on entry and exit lets a returned checksum be passed back as previous to
    // continue over more bytes.
    uint32_t c = ~previous;
    for (; size >= 8; size -= 8, p += 8) {
        const uint32_t low = c ^ (uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                  uint32_t(p[3]) << 24);
        c = t[7][low & 0xFFu] ^ t[6][(low >> 8) & 0xFFu] ^ t[5][(low >> 16) & 0xFFu] ^
            t[4][low >> 24] ^ t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
    }
    for (; size > 0; --size, ++p) c = t[0][(c ^ *p) & 0xFFu] ^ (c >> 8);
    return ~c;
}

}  // namespace velmur
