#pragma once

#include <cstddef>
#include <cstdint>

namespace velmur {

// The CRC-32 of zlib and PNG (polynomial 0xEDB88320): a file's bytes checked against the value
// it carries.
class Crc32 {
public:
    // The checksum of size bytes; continue a running checksum by passing it as previous.
    static uint32_t of(const void* data, size_t size, uint32_t previous = 0);
};

}  // namespace velmur
