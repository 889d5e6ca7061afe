#pragma once

#include "editor/PanelLayout.h"
#include "math/Vector4D.h"

namespace velmur {

class AddShapeInteractor;
class BuildingDocument;
class PanelLayer;

// The palette panel: the building's 256 colours as 16 × 16 swatches, the next block's colour
// outlined. A click gives the next block that colour; a double click opens a colour picker
// (RGB, HSV and hex) for it. The building follows the picker live; what one drag or one typed
// value changed becomes one palette command once it ends: one undo step, one journal record.
class PalettePanel {
public:
    // Drawn in each frame of the panels.
    void draw(const PanelLayout& layout, PanelLayer& panels, AddShapeInteractor& tool,
              BuildingDocument& document);
    // The code the picker edits; -1 while it is closed.
    int pickerCode() const { return editing; }
    void closePicker();

private:
    void drawPicker(const PanelLayout& layout, PanelLayer& panels, BuildingDocument& document);
    // Makes the pending change one command: the building goes back to the colour before it,
    // and the command changes it again, kept for undo.
    void commit(BuildingDocument& document);

    int editing = -1;
    bool pending = false;
    Vector4D before;
    Vector4D edited;
};

}  // namespace velmur
