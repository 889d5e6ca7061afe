#pragma once

#include <algorithm>

namespace velmur {

// Where the editor's panels sit: a column along the window's right edge, the tool panel above
// the block panel, every size growing with the window's height (1 at 720 lines, 2 at 1440).
// The tool panel holds one button a line; the block panel the nine blocks in three rows of
// three, then a row of four swatches: the next block's colour and the three materials; the
// palette panel below them the 256 colours in 16 rows of 16. The colour picker opens on the
// palette panel's left.
struct PanelLayout {
    struct Rect {
        float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
        float centreX() const { return x + width / 2.0f; }
        float centreY() const { return y + height / 2.0f; }
        bool contains(float px, float py) const {
            return px >= x && px < x + width && py >= y && py < y + height;
        }
    };

    static constexpr int toolCount = 7;  // single, box, line, paint, select, eyedropper, symmetry
    static constexpr int blockCount = 9;
    static constexpr int swatchCount = 4;
    static constexpr int paletteSide = 16;

    static PanelLayout of(int windowWidth, int windowHeight);

    float scale = 1.0f;
    Rect tools, blocks, palette, picker;
    // The palette's first swatch and the side of every swatch.
    float paletteX = 0.0f, paletteY = 0.0f, paletteCell = 0.0f;
    Rect paletteSwatch(int code) const {
        return {paletteX + (code % paletteSide) * paletteCell,
                paletteY + (code / paletteSide) * paletteCell, paletteCell, paletteCell};
    }
    Rect toolButton[toolCount];
    Rect blockButton[blockCount];
    Rect swatch[swatchCount];
};

inline PanelLayout PanelLayout::of(int windowWidth, int windowHeight) {
    PanelLayout layout;
    const float s = windowHeight / 720.0f;
    layout.scale = s;
    const float margin = 8.0f * s, padding = 6.0f * s, gap = 4.0f * s;
    const float picture = 40.0f * s, buttonHeight = 24.0f * s, swatchHeight = 20.0f * s;
    const float inner = 3.0f * picture + 2.0f * gap;
    const float width = inner + 2.0f * padding;
    const float left = windowWidth - margin - width;

    layout.tools = {left, margin, width,
                    2.0f * padding + toolCount * buttonHeight + (toolCount - 1) * gap};
    for (int i = 0; i < toolCount; ++i)
        layout.toolButton[i] = {left + padding, margin + padding + i * (buttonHeight + gap), inner,
                                buttonHeight};

    const float top = layout.tools.y + layout.tools.height + margin;
    layout.blocks = {left, top, width, 2.0f * padding + 3.0f * picture + 3.0f * gap + swatchHeight};
    for (int i = 0; i < blockCount; ++i)
        layout.blockButton[i] = {left + padding + (i % 3) * (picture + gap),
                                 top + padding + (i / 3) * (picture + gap), picture, picture};
    const float swatchWidth = (inner - (swatchCount - 1) * gap) / swatchCount;
    for (int i = 0; i < swatchCount; ++i)
        layout.swatch[i] = {left + padding + i * (swatchWidth + gap),
                            top + padding + 3.0f * (picture + gap), swatchWidth, swatchHeight};
    const float paletteTop = layout.blocks.y + layout.blocks.height + margin;
    layout.paletteCell = inner / paletteSide;
    layout.paletteX = left + padding;
    layout.paletteY = paletteTop + padding;
    layout.palette = {left, paletteTop, width, 2.0f * padding + inner};
    // Beside the palette, inside the window.
    const float pickerWidth = 260.0f * s, pickerHeight = 340.0f * s;
    layout.picker = {left - margin - pickerWidth,
                     std::max(margin, std::min(paletteTop, windowHeight - margin - pickerHeight)),
                     pickerWidth, pickerHeight};
    return layout;
}

}  // namespace velmur
