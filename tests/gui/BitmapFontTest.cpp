#include <gtest/gtest.h>

#include <array>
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

// Each printable character can be told from every other, stays within its columns, and only
// the letters that hang below the line (and the underscore) reach the descender row.
TEST(BitmapFont, EveryPrintableCharacterHasAGlyphOfItsOwn) {
    const std::string descenders = "gjpqy_";
    std::map<Bitmap, char> seen;
    for (char c = BitmapFont::first; c <= BitmapFont::last; ++c) {
        const Bitmap rows = bitmapOf(c);
        int pixels = 0;
        for (int y = 0; y < BitmapFont::glyphHeight; ++y) {
            EXPECT_LT(rows[y], 1u << BitmapFont::glyphWidth) << "case '" << c << "' row " << y;
            for (int x = 0; x < BitmapFont::glyphWidth; ++x) pixels += BitmapFont::isSet(c, x, y);
        }
        EXPECT_EQ(pixels == 0, c == ' ') << "case '" << c << "'";
        EXPECT_EQ(rows[BitmapFont::glyphHeight - 1] != 0, descenders.find(c) != std::string::npos)
            << "case '" << c << "'";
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
