#pragma once

#include <string>

#include "editor/PanelLayout.h"

namespace velmur {

class AddShapeInteractor;
class BuildingPalette;
class PanelLayer;

// The tool panel and the block panel, drawn with Dear ImGui in each frame of the panels: the
// tools, the nine blocks lit in the next block's orientation and colour, the next block's colour
// and the three materials. A click acts on the tool at once and says so in the log.
class ToolPanels {
public:
    // palette: the building's colours. oneShot: the tool that waits for a right click on a block
    // ("eyedropper", "symmetry"), or empty; a click may arm it.
    static void draw(const PanelLayout& layout, PanelLayer& panels, AddShapeInteractor& tool,
                     const BuildingPalette& palette, std::string& oneShot);

private:
    static void drawTools(const PanelLayout& layout, PanelLayer& panels, AddShapeInteractor* tool,
                          std::string& oneShot);
    static void drawBlocks(const PanelLayout& layout, PanelLayer& panels, AddShapeInteractor* tool,
                           const BuildingPalette& palette);
};

}  // namespace velmur
