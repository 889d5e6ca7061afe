/*
 * A window of text that rebuilds its ScreenText from lines, boxes and colours only when needUpdate
 * is set; each setter sets it only for a value that differs from the stored one. doUpdate adds the
 * background, then the lines, then the boxes, so boxes are drawn over the text. cellX and cellY
 * map grid cells to window pixels from the position, padding and scale.
 */
#include "gui/WindowText.h"

#include <algorithm>

#include "gui/BitmapFont.h"

namespace velmur {

const char* WindowText::className = "WindowText";

bool WindowText::Box::operator==(const Box& o) const {
    // Colours compare exactly, component by component.
    return line == o.line && column == o.column && columns == o.columns && colour.x == o.colour.x &&
           colour.y == o.colour.y && colour.z == o.colour.z && colour.w == o.colour.w;
}

WindowText::WindowText(IScreenGL* screen) : IWindowGL(screen) {}

void WindowText::setLines(const std::vector<std::string>& newLines) {
    if (newLines == lines) return;
    lines = newLines;
    needUpdate = true;
}

void WindowText::setBoxes(const std::vector<Box>& newBoxes) {
    if (newBoxes == boxes) return;
    boxes = newBoxes;
    needUpdate = true;
}

void WindowText::setForeground(const Vector4D& colour) {
    if (colour == foreground) return;
    foreground = colour;
    needUpdate = true;
}

int WindowText::cellX(int column) const {
    return x + padding + column * BitmapFont::advance * scale;
}

int WindowText::cellY(int line) const {
    return y + padding + line * BitmapFont::lineHeight * scale;
}

int WindowText::fittingWidth() const {
    size_t longest = 0;
    for (const std::string& line : lines) longest = std::max(longest, line.size());
    // The last glyph needs no space after it.
    const int columns = static_cast<int>(longest);
    // Example: at scale 1 with a longest line of 10 characters the text is 10 · advance − 1 pixels
    // wide plus twice the padding; no lines leaves only the padding.
    const int textWidth = columns == 0 ? 0 : (columns * BitmapFont::advance - 1) * scale;
    return textWidth + 2 * padding;
}

int WindowText::fittingHeight() const {
    const int rows = static_cast<int>(lines.size());
    // No lines gives a height of just the two paddings.
    const int textHeight = rows == 0 ? 0 : (rows * BitmapFont::lineHeight - 2) * scale;
    return textHeight + 2 * padding;
}

void WindowText::doUpdate() {
    text.clear();
    text.addRectangle(x, y, width, height, background);
    for (size_t line = 0; line < lines.size(); ++line)
        text.addText(cellX(0), cellY(static_cast<int>(line)), lines[line], foreground, scale);
    for (const Box& box : boxes) {
        const int left = cellX(box.column);
        // The box ends scale pixels before the next cell, one font pixel short, and is one glyph
        // high.
        text.addRectangle(left, cellY(box.line), cellX(box.column + box.columns) - left - scale,
                          BitmapFont::glyphHeight * scale, box.colour);
    }
    IWindowGL::doUpdate();
}

void WindowText::draw() {
    if (!visible) return;
    // Rebuilds the quads before drawing if anything changed; a failed draw is ignored.
    if (needUpdate) doUpdate();
    (void)text.draw();
}

}  // namespace velmur
