#pragma once

#include <cstdint>

namespace velmur {

// The GUI's built-in font: one 5 × 8 bitmap per printable ASCII character (rows 0 to 6 above the
// baseline, row 7 for descenders), laid out on a grid of advance × lineHeight pixels.
class BitmapFont {
public:
    static constexpr int glyphWidth = 5;
    static constexpr int glyphHeight = 8;
    // A column and two rows of space between neighbours.
    static constexpr int advance = glyphWidth + 1;
    static constexpr int lineHeight = glyphHeight + 2;
    static constexpr char first = ' ';
    static constexpr char last = '~';
    static constexpr int glyphCount = last - first + 1;

    // The glyph a character is drawn with: itself when printable, else '?'.
    static char drawn(char c);
    // Row bits of the character's glyph, bit 4 for column 0; 0 outside the rows.
    static std::uint8_t row(char c, int y);
    // Whether pixel (x, y) of the character's glyph is set; false outside the glyph.
    static bool isSet(char c, int x, int y);
};

}  // namespace velmur
