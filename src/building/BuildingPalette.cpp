#include "building/BuildingPalette.h"

#include <cmath>
#include <iomanip>
#include <istream>
#include <limits>
#include <ostream>

namespace velmur {

// Holds the colours of a building's 256 codes, starting from the editor's six colours followed by
// the .vox default table, and keeps every stored component in 0 … 1 by checking it in both set and
// load. save writes a text record with enough digits to read back exactly, and load reads it back
// after its class name, replacing the colours only when the whole record is valid.
Vector4D BuildingPalette::startColour(unsigned int code) {
    static const Vector4D editor[editorColours] = {
        Vector4D(0.45f, 0.55f, 0.45f, 0.5f), Vector4D(0.85f, 0.95f, 1.0f, 1.0f),
        Vector4D(0.0f, 0.0f, 0.0f, 0.5f),    Vector4D(1.0f, 1.0f, 1.0f, 1.0f),
        Vector4D(0.45f, 0.25f, 0.0f, 0.5f),  Vector4D(0.55f, 0.35f, 0.15f, 1.0f)};
    // The code wraps modulo size, so any code has a start colour: 256 is taken as 0.
    code %= size;
    if (code < editorColours) return editor[code];
    const unsigned char* c = voxDefault(code);
    return Vector4D(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f);
}

bool BuildingPalette::isColour(const Vector4D& c) {
    for (float v : {c.x, c.y, c.z, c.w})
        if (!(v >= 0.0f && v <= 1.0f)) return false;
    return true;
}

bool BuildingPalette::set(unsigned int code, const Vector4D& colour) {
    if (code >= size || !isColour(colour)) return false;
    Vector4D& entry = colours[code];
    // An unchanged colour reports false, so a caller can tell whether the palette really changed.
    if (entry.x == colour.x && entry.y == colour.y && entry.z == colour.z && entry.w == colour.w)
        return false;
    entry = colour;
    return true;
}

void BuildingPalette::reset() {
    for (unsigned int code = 0; code < size; ++code) colours[code] = startColour(code);
}

bool BuildingPalette::operator==(const BuildingPalette& other) const {
    for (unsigned int code = 0; code < size; ++code) {
        const Vector4D &a = colours[code], &b = other.colours[code];
        if (a.x != b.x || a.y != b.y || a.z != b.z || a.w != b.w) return false;
    }
    return true;
}

// Compares against a freshly built palette, whose constructor has just reset every code.
bool BuildingPalette::isStart() const { return *this == BuildingPalette(); }

bool BuildingPalette::save(std::ostream& os) const {
    os << getClassName() << '\n' << size << '\n';
    // Enough digits that every value reads back as the same float.
    const std::streamsize before = os.precision(std::numeric_limits<float>::max_digits10);
    for (const Vector4D& c : colours)
        os << c.x << '\n' << c.y << '\n' << c.z << '\n' << c.w << '\n';
    os.precision(before);
    return !os.fail();
}

bool BuildingPalette::load(std::istream& is) {
    unsigned int count = 0;
    // A count other than 256 rejects the record; the colours are read into a local array first, so
    // a short or bad record leaves them as they were.
    if (!(is >> count) || count != size) return false;
    std::array<Vector4D, size> read;
    for (Vector4D& c : read)
        if (!(is >> c.x >> c.y >> c.z >> c.w) || !isColour(c)) return false;
    colours = read;
    return true;
}

}  // namespace velmur
