#pragma once

#include <array>
#include <iosfwd>

#include "math/Vector4D.h"

namespace velmur {

// The colours of a building: one for each colour code 0 to 255, as red, green, blue and alpha
// in 0 … 1. A building starts with the editor's six colours as codes 0 to 5 and the same
// entries of the .vox format's default palette as codes 6 to 255.
//
// A save holds it after the building's records only when it differs from the start:
//
//     BuildingPalette
//     256
//     0.449999988        (red, green, blue, alpha of code 0, one number a line)
//     ...
class BuildingPalette {
public:
    static constexpr unsigned int size = 256;
    static constexpr unsigned int editorColours = 6;

    BuildingPalette() { reset(); }

    static const char* getClassName() { return "BuildingPalette"; }
    // The colour a code starts with.
    static Vector4D startColour(unsigned int code);
    // Entry index of the .vox format's default palette: red, green, blue, alpha in 0 … 255.
    static const unsigned char* voxDefault(unsigned int index) {
        return voxDefaultTable[index % size];
    }

    // Codes past 255 wrap around, as the block program does.
    const Vector4D& colour(unsigned int code) const { return colours[code % size]; }
    // False when the code is out of range, a value is not in 0 … 1, or it is that colour already.
    bool set(unsigned int code, const Vector4D& colour);
    void reset();
    bool isStart() const;
    bool operator==(const BuildingPalette& other) const;
    bool operator!=(const BuildingPalette& other) const { return !(*this == other); }

    // Writes the palette's record, class name first.
    [[nodiscard]] bool save(std::ostream& os) const;
    // Reads a record written by save, after its class name; false, with the palette unchanged,
    // on anything else.
    [[nodiscard]] bool load(std::istream& is);

    // Whether each of red, green, blue, alpha is a number in 0 … 1.
    static bool isColour(const Vector4D& colour);

private:
    static const unsigned char voxDefaultTable[size][4];
    std::array<Vector4D, size> colours;
};

}  // namespace velmur
