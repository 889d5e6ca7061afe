/*
 * Draws the palette panel each frame and, while a colour is being edited, a separate picker window
 * beside it. draw paints all 256 swatches under one invisible button, works out the code under the
 * pointer, and either hands it to the shape tool or opens the picker on it. drawPicker writes each
 * change straight into the building and remembers the colour from before the edit. commit then
 * puts that colour back and applies the final one as a single palette command through the
 * document. editing and pending are shared by all three methods and reset by closePicker.
 */
#include "editor/PalettePanel.h"

#include <imgui.h>

#include <iostream>
#include <string>

#include "building/BuildingCommand.h"
#include "building/BuildingDocument.h"
#include "building/ObjectBuilt.h"
#include "editor/AddShapeInteractor.h"
#include "editor/PanelDrawing.h"
#include "geometry/MaterialBase.h"
#include "gui/PanelLayer.h"

namespace velmur {

void PalettePanel::draw(const PanelLayout& layout, PanelLayer& panels, AddShapeInteractor& tool,
                        BuildingDocument& document) {
    PanelDrawing::beginPanel("##palette", layout.palette);
    panels.coverCurrentWindow();
    const BuildingPalette& palette = document.building().getPalette();
    // The material at the current index may be null; nextCode is then -1 and no swatch is
    // outlined.
    const MaterialBase* next = tool.materials[tool.materialIndex];
    const int nextCode = next ? static_cast<int>(next->getCode()) : -1;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const float side = PanelLayout::paletteSide * layout.paletteCell;
    ImGui::SetCursorScreenPos(ImVec2(layout.paletteX, layout.paletteY));
    // One button over the swatches: the swatch is the one under the pointer.
    const bool clicked = ImGui::InvisibleButton("swatches", ImVec2(side, side));
    // This is checked on the item the button just made, so only a double click over the grid
    // counts.
    const bool doubleClicked = ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(0);
    for (int code = 0; code < static_cast<int>(BuildingPalette::size); ++code) {
        const PanelLayout::Rect s = layout.paletteSwatch(code);
        draw->AddRectFilled(ImVec2(s.x, s.y), ImVec2(s.x + s.width, s.y + s.height),
                            PanelDrawing::packed(palette.colour(static_cast<unsigned int>(code))));
    }
    if (nextCode >= 0 && nextCode < static_cast<int>(BuildingPalette::size)) {
        const PanelLayout::Rect s = layout.paletteSwatch(nextCode);
        // The outline sits one scale unit outside the swatch and is two units thick, so it frames
        // the colour without covering it.
        draw->AddRect(ImVec2(s.x - layout.scale, s.y - layout.scale),
                      ImVec2(s.x + s.width + layout.scale, s.y + s.height + layout.scale),
                      ImGui::ColorConvertFloat4ToU32(PanelDrawing::chosenColour()), 0.0f, 0,
                      2.0f * layout.scale);
    }
    if (clicked || doubleClicked) {
        const ImVec2 at = ImGui::GetIO().MousePos;
        // Cells are 8 wide at scale 1 (128 / 16), so a pointer 20 right of and 35 below the first
        // swatch gives column 2, row 4, code 4 * 16 + 2 = 66.
        const int column = static_cast<int>((at.x - layout.paletteX) / layout.paletteCell);
        const int row = static_cast<int>((at.y - layout.paletteY) / layout.paletteCell);
        if (column >= 0 && column < PanelLayout::paletteSide && row >= 0 &&
            row < PanelLayout::paletteSide) {
            const int code = row * PanelLayout::paletteSide + column;
            if (clicked && tool.chooseColour(static_cast<unsigned int>(code)))
                std::cout << "[Information] colour chosen: " << code << std::endl;
            // Committing first turns any unfinished edit of the previous colour into its own
            // command before the picker moves to the new code. A double click on the code already
            // open does nothing.
            if (doubleClicked && code != editing) {
                commit(document);
                editing = code;
                std::cout << "[Information] colour picker: " << code << std::endl;
            }
        }
    }
    ImGui::End();
    // This is called after End, so the picker is a window of its own and not part of the palette
    // panel.
    if (editing >= 0) drawPicker(layout, panels, document);
}

void PalettePanel::drawPicker(const PanelLayout& layout, PanelLayer& panels,
                              BuildingDocument& document) {
    const PanelLayout::Rect& r = layout.picker;
    ImGui::SetNextWindowPos(ImVec2(r.x, r.y));
    ImGui::SetNextWindowSize(ImVec2(r.width, r.height));
    bool open = true;
    // The ### part fixes the window's ID, so the title can follow the code while ImGui keeps it as
    // the same window.
    const std::string title = "Colour " + std::to_string(editing) + "###picker";
    ImGui::Begin(title.c_str(), &open,
                 ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_NoScrollbar);
    panels.coverCurrentWindow();
    const unsigned int code = static_cast<unsigned int>(editing);
    const Vector4D shown = document.building().getPalette().colour(code);
    float rgb[3] = {shown.x, shown.y, shown.z};
    ImGui::SetNextItemWidth(r.width - 2.0f * ImGui::GetStyle().WindowPadding.x);
    if (ImGui::ColorPicker3("##colour", rgb,
                            ImGuiColorEditFlags_DisplayRGB | ImGuiColorEditFlags_DisplayHSV |
                                ImGuiColorEditFlags_DisplayHex | ImGuiColorEditFlags_NoSidePreview |
                                ImGuiColorEditFlags_PickerHueBar)) {
        // before is taken only on the first change of a drag or a typed value, so it stays the
        // colour from before the whole edit.
        if (!pending) before = shown;
        pending = true;
        // Alpha is kept from the palette, because the picker edits only red, green and blue.
        edited = Vector4D(rgb[0], rgb[1], rgb[2], shown.w);
        // Shown live; kept for undo once the drag or the typing ends.
        (void)document.building().setPaletteColour(code, edited);
    }
    // A held mouse button also counts as busy, so the edit is committed only once the drag or the
    // typing has ended.
    const bool busy = ImGui::IsAnyItemActive() || ImGui::IsMouseDown(0);
    ImGui::End();
    // The commit must come before closePicker, which clears editing and pending.
    if (pending && (!busy || !open)) commit(document);
    if (!open) closePicker();
}

void PalettePanel::commit(BuildingDocument& document) {
    if (!pending || editing < 0) return;
    pending = false;
    const unsigned int code = static_cast<unsigned int>(editing);
    (void)document.building().setPaletteColour(code, before);
    if (document.apply(BuildingCommand::palette(code, edited)))
        std::cout << "[Information] colour " << code << " edited" << std::endl;
}

void PalettePanel::closePicker() {
    // This only resets the state and does not commit, which is why drawPicker commits before
    // calling it.
    editing = -1;
    pending = false;
}

}  // namespace velmur
