#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <map>
#include <string>

#include "gui/BitmapFont.h"

namespace velmur {
namespace {

using Bitmap = std::array<std::uint8_t, BitmapFont::glyphHeight>;

Bitmap bitmapOf(char c) {
    Bitmap rows{};
    for (int y = 0; y < BitmapFont::glyphHeight; ++y) rows[y] = BitmapFont::row(c, y);
    return rows;
}

// The glyphs are the packaged font's: each printable character can be told from every other
// and stays within its columns, and of the letters and digits only those that hang below the
// line (and the tail of Q) reach the rows under the baseline.
TEST(BitmapFont, EveryPrintableCharacterHasAGlyphOfItsOwn) {
    EXPECT_TRUE(BitmapFont::fromFontFile()) << BitmapFont::fontFile;
    const std::string descenders = "gjpqyQ";
    std::map<Bitmap, char> seen;
    for (char c = BitmapFont::first; c <= BitmapFont::last; ++c) {
        const Bitmap rows = bitmapOf(c);
        int pixels = 0;
        for (int y = 0; y < BitmapFont::glyphHeight; ++y) {
            EXPECT_LT(rows[y], 1u << BitmapFont::glyphWidth) << "case '" << c << "' row " << y;
            for (int x = 0; x < BitmapFont::glyphWidth; ++x) pixels += BitmapFont::isSet(c, x, y);
        }
        EXPECT_EQ(pixels == 0, c == ' ') << "case '" << c << "'";
        bool below = false;
        for (int y = BitmapFont::baseline; y < BitmapFont::glyphHeight; ++y)
            below = below || rows[y] != 0;
        if (std::isalnum(static_cast<unsigned char>(c))) {
            EXPECT_EQ(below, descenders.find(c) != std::string::npos) << "case '" << c << "'";
        }
        const auto [other, added] = seen.emplace(rows, c);
        EXPECT_TRUE(added) << "case '" << c << "' looks like '" << other->second << "'";
    }
}

TEST(BitmapFont, OtherCharactersAreDrawnAsAQuestionMark) {
    for (char c : {'\0', '\n', '\t', '\x7f', static_cast<char>(0xc3)}) {
        EXPECT_EQ(BitmapFont::drawn(c), '?') << "case " << int(c);
        EXPECT_EQ(bitmapOf(c), bitmapOf('?')) << "case " << int(c);
    }
    EXPECT_EQ(BitmapFont::drawn('a'), 'a');
}

TEST(BitmapFont, NothingIsSetOutsideTheGlyph) {
    const struct {
        int x, y;
    } outside[] = {{-1, 0}, {BitmapFont::glyphWidth, 0}, {0, -1}, {0, BitmapFont::glyphHeight}};
    for (const auto& p : outside) EXPECT_FALSE(BitmapFont::isSet('#', p.x, p.y));
}

}  // namespace
}  // namespace velmur
