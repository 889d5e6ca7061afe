#pragma once

#include <string>
#include <vector>

#include "gui/IWindowGL.h"
#include "gui/ScreenText.h"
#include "math/Vector4D.h"

namespace velmur {

// A window of text lines in the built-in font over a filled background, with coloured boxes laid
// over cells of its text grid (a colour swatch within a line, say). It is drawn again only when
// its content, place or size changed.
class WindowText : public IWindowGL {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    // A box over columns [column, column + columns) of a line.
    struct Box {
        int line = 0;
        int column = 0;
        int columns = 1;
        Vector4D colour;
        bool operator==(const Box& o) const;
    };

    explicit WindowText(IScreenGL* screen = nullptr);

    void setLines(const std::vector<std::string>& newLines);
    void setBoxes(const std::vector<Box>& newBoxes);
    // The colour of the text.
    void setForeground(const Vector4D& colour);
    const std::vector<std::string>& getLines() const { return lines; }
    const std::vector<Box>& getBoxes() const { return boxes; }

    // The window's pixel of the top-left corner of a cell of the text grid.
    int cellX(int column) const;
    int cellY(int line) const;
    // The size that holds every line with the padding around.
    int fittingWidth() const;
    int fittingHeight() const;

    void doUpdate() override;
    void draw() override;

    int scale = 1;
    int padding = 4;
    Vector4D background{0.0f, 0.0f, 0.0f, 0.6f};
    Vector4D foreground{1.0f, 1.0f, 1.0f, 1.0f};

private:
    std::vector<std::string> lines;
    std::vector<Box> boxes;
    ScreenText text;
};

}  // namespace velmur
