#pragma once

#include <cstdint>

namespace velmur {

// The GUI's font: the glyphs of DejaVu Sans Mono (Debian's fonts-dejavu-core), rasterised by
// FreeType at first use into cells of glyphWidth × glyphHeight pixels, one bit a pixel, so that
// text is drawn in exact colours. When the font file cannot be read, built-in 5 × 8 glyphs stand
// in, in the same cells. Rows above baseline hold the letters; the rows below, descenders.
class BitmapFont {
public:
    static constexpr int glyphWidth = 7;
    static constexpr int glyphHeight = 13;
    static constexpr int baseline = 10;
    // A column and two rows of space between neighbours.
    static constexpr int advance = glyphWidth + 1;
    static constexpr int lineHeight = glyphHeight + 2;
    static constexpr char first = ' ';
    static constexpr char last = '~';
    static constexpr int glyphCount = last - first + 1;
    static constexpr const char* fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

    // The glyph a character is drawn with: itself when printable, else '?'.
    static char drawn(char c);
    // Row bits of the character's glyph, bit glyphWidth - 1 for column 0; 0 outside the rows.
    static std::uint8_t row(char c, int y);
    // Whether pixel (x, y) of the character's glyph is set; false outside the glyph.
    static bool isSet(char c, int x, int y);
    // Whether the glyphs come from the font file rather than the built-in stand-ins.
    static bool fromFontFile();
};

}  // namespace velmur
