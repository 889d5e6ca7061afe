/*
 * Declares the vertex record that GLBaseStructure uploads verbatim: eight floats followed by a
 * 32-bit integer, with no padding between them.
 */
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmur {

class Vector4D;

// One vertex as the GPU reads it: 36 bytes, interleaved, attribute indices 0 to 3.
class GPattern {
public:
    void setPoint(const Vector4D& point);
    void setNormal(const Vector4D& normal);
    void setUV(float u, float v);
    void setMaterialCode(int code);
    void dump() const;

    float x = 0.0f, y = 0.0f, z = 0.0f;
    float nx = 0.0f, ny = 0.0f, nz = 0.0f;
    float u = 0.0f, v = 0.0f;
    std::int32_t materialCode = 0;
};

// The asserts pin the layout the attribute pointers rely on: a stride of 36 and offsets 0, 12, 24
// and 32; reordering the fields fails to compile rather than garbling meshes.
static_assert(sizeof(GPattern) == 36, "a vertex record is 36 bytes");
static_assert(offsetof(GPattern, x) == 0 && offsetof(GPattern, y) == 4 &&
                  offsetof(GPattern, z) == 8,
              "point at bytes 0, 4, 8");
static_assert(offsetof(GPattern, nx) == 12 && offsetof(GPattern, ny) == 16 &&
                  offsetof(GPattern, nz) == 20,
              "normal at bytes 12, 16, 20");
static_assert(offsetof(GPattern, u) == 24 && offsetof(GPattern, v) == 28, "uv at bytes 24, 28");
static_assert(offsetof(GPattern, materialCode) == 32, "material code at byte 32");

}  // namespace velmur
