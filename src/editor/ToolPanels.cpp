/*
 * Draws the two fixed panels above the palette: a column of tool buttons, and the block panel with
 * nine block shapes and four colour swatches. Each click goes straight to the AddShapeInteractor,
 * and the highlighting is read back from it every frame, so the panels keep no state of their own.
 * The Eyedropper and Symmetry buttons do not change the interactor's tool. Instead they set
 * oneShot, a caller-owned string that marks a pending one-shot action, and the first five tool
 * buttons clear it.
 */
#include "editor/ToolPanels.h"

#include <imgui.h>

#include <iostream>

#include "building/BuildingBlock.h"
#include "building/BuildingPalette.h"
#include "building/BuildingStore.h"
#include "editor/AddShapeInteractor.h"
#include "editor/BlockPicture.h"
#include "editor/PanelDrawing.h"
#include "geometry/MaterialBase.h"
#include "gui/PanelLayer.h"

namespace velmur {

namespace {

// Taken once and used for the highlighted tool buttons and the outlines in the block panel.
const ImVec4 chosenColour = PanelDrawing::chosenColour();

}  // namespace

void ToolPanels::draw(const PanelLayout& layout, PanelLayer& panels, AddShapeInteractor& tool,
                      const BuildingPalette& palette, std::string& oneShot) {
    // Each call opens and ends its own window.
    drawTools(layout, panels, &tool, oneShot);
    drawBlocks(layout, panels, &tool, palette);
}

void ToolPanels::drawTools(const PanelLayout& layout, PanelLayer& panels, AddShapeInteractor* tool,
                           std::string& oneShot) {
    using Tool = BuildingInteractor::Tool;
    // Order matters: the first five labels are cast to Tool by their index, so they must follow
    // that enum's order. Indices 5 and 6 are handled by hand.
    static const char* const labels[PanelLayout::toolCount] = {
        "Single block", "Box", "Line", "Paint", "Select", "Eyedropper", "Symmetry"};
    PanelDrawing::beginPanel("##tools", layout.tools);
    panels.coverCurrentWindow();
    for (int i = 0; i < PanelLayout::toolCount; ++i) {
        bool chosen = false;
        // While a one-shot action is armed, no tool button is highlighted, so only the armed
        // button stands out.
        if (i < 5) chosen = !oneShot.empty() ? false : tool->getTool() == static_cast<Tool>(i);
        if (i == 5) chosen = oneShot == "eyedropper";
        // Symmetry is highlighted while it is on, and also while it is armed and waiting for the
        // block its plane goes through.
        if (i == 6) chosen = tool->getSymmetry().on || oneShot == "symmetry";
        // The colour is pushed for this button only and popped right after it, so the push and the
        // pop must stay paired.
        if (chosen) ImGui::PushStyleColor(ImGuiCol_Button, chosenColour);
        ImGui::SetCursorScreenPos(PanelDrawing::corner(layout.toolButton[i]));
        const bool clicked = ImGui::Button(labels[i], PanelDrawing::size(layout.toolButton[i]));
        if (chosen) ImGui::PopStyleColor();
        if (!clicked) continue;
        if (i < 5) {
            oneShot.clear();
            tool->setTool(static_cast<Tool>(i));
            std::cout << "[Information] tool: " << BuildingInteractor::toolName(tool->getTool())
                      << std::endl;
        } else if (i == 6 && tool->getSymmetry().on) {
            // A click on Symmetry while symmetry is on turns it off and drops any armed action,
            // instead of arming it.
            oneShot.clear();
            (void)tool->toggleSymmetry(false);
        } else {
            // One shot: the next right click on a block takes it, or puts the plane through it.
            oneShot = i == 5 ? "eyedropper" : "symmetry";
            std::cout << "[Information] tool: " << oneShot << ", click a block" << std::endl;
        }
    }
    ImGui::End();
}

void ToolPanels::drawBlocks(const PanelLayout& layout, PanelLayer& panels, AddShapeInteractor* tool,
                            const BuildingPalette& palette) {
    PanelDrawing::beginPanel("##blocks", layout.blocks);
    panels.coverCurrentWindow();
    ImDrawList* draw = ImGui::GetWindowDrawList();
    // When no material is set at the index, the index itself stands as the palette code.
    const unsigned int nextCode = tool->materials[tool->materialIndex]
                                      ? tool->materials[tool->materialIndex]->getCode()
                                      : tool->materialIndex;
    const Vector4D nextColour = palette.colour(nextCode);
    const BuildingStore* store = BuildingStore::getInstance();
    for (int i = 0; i < PanelLayout::blockCount; ++i) {
        const PanelLayout::Rect& r = layout.blockButton[i];
        ImGui::SetCursorScreenPos(PanelDrawing::corner(r));
        // The ID keeps the nine buttons, which all share the label "block", apart.
        ImGui::PushID(i);
        if (ImGui::InvisibleButton("block", PanelDrawing::size(r))) {
            (void)tool->selectBlock(static_cast<unsigned int>(i));
            std::cout << "[Information] block chosen: " << i << std::endl;
        }
        ImGui::PopID();
        const bool current = tool->blockIndex == static_cast<unsigned int>(i);
        // This is asked after PopID but still refers to the last item, the button.
        const bool hovered = ImGui::IsItemHovered();
        // The current block wins over hover, so a chosen block stays marked while the pointer is
        // on it.
        draw->AddRectFilled(PanelDrawing::corner(r), ImVec2(r.x + r.width, r.y + r.height),
                            ImGui::GetColorU32(current   ? ImGuiCol_ButtonActive
                                               : hovered ? ImGuiCol_ButtonHovered
                                                         : ImGuiCol_FrameBg));
        const BuildingBlock* block = store->getBuildingBlock(static_cast<unsigned int>(i));
        // For an empty slot the background is still drawn, but the picture and the outline of the
        // current block are skipped.
        if (block == nullptr || block->shape == nullptr) continue;
        const BlockPicture picture = BlockPicture::of(*block->shape, tool->rotation);
        // Faces come in 0 to 1 coordinates and fill the button less 10% on each side. In a 40-wide
        // button the inset is 4 and the span 32, so x = 0.5 lands 20 in, at the centre.
        const float inset = r.width * 0.1f, span = r.width - 2.0f * inset;
        for (const BlockPicture::Face& f : picture.faces) {
            const auto at = [&](int k) {
                return ImVec2(r.x + inset + f.x[k] * span, r.y + inset + f.y[k] * span);
            };
            // Each face is the next block's colour scaled by the face's light, so the pictures
            // preview the colour about to be placed.
            draw->AddTriangleFilled(at(0), at(1), at(2), PanelDrawing::packed(nextColour, f.light));
        }
        if (current)
            draw->AddRect(PanelDrawing::corner(r), ImVec2(r.x + r.width, r.y + r.height),
                          ImGui::ColorConvertFloat4ToU32(chosenColour), 0.0f, 0,
                          2.0f * layout.scale);
    }
    // The next block's colour, then the three materials, the current one outlined.
    for (int i = 0; i < PanelLayout::swatchCount; ++i) {
        const PanelLayout::Rect& r = layout.swatch[i];
        // For swatch 0 this wraps around, but it is used only when i > 0.
        const unsigned int material = static_cast<unsigned int>(i - 1);
        const MaterialBase* base = i > 0 ? tool->materials[material] : nullptr;
        // A material without a MaterialBase shows the palette colour whose code equals its index.
        const unsigned int code = i == 0 ? nextCode : (base ? base->getCode() : material);
        const Vector4D c = palette.colour(code);
        ImGui::SetCursorScreenPos(PanelDrawing::corner(r));
        // These IDs set the four buttons apart, since they all share the label "colour".
        ImGui::PushID(100 + i);
        // Swatch 0 only shows the next block's colour, and the i > 0 test ignores clicks on it.
        if (ImGui::ColorButton("colour", ImVec4(c.x, c.y, c.z, 1.0f),
                               ImGuiColorEditFlags_NoTooltip | ImGuiColorEditFlags_NoDragDrop |
                                   ImGuiColorEditFlags_NoBorder,
                               PanelDrawing::size(r)) &&
            i > 0) {
            // updateTool is called after materialIndex changes, so that the interactor takes up
            // the new material.
            tool->materialIndex = material;
            (void)tool->updateTool();
            std::cout << "[Information] material chosen: " << code << std::endl;
        }
        ImGui::PopID();
        // The current material's swatch is outlined one scale unit outside its edges, the same way
        // as the palette's outline.
        if (i > 0 && material == tool->materialIndex)
            draw->AddRect(ImVec2(r.x - layout.scale, r.y - layout.scale),
                          ImVec2(r.x + r.width + layout.scale, r.y + r.height + layout.scale),
                          ImGui::ColorConvertFloat4ToU32(chosenColour), 0.0f, 0,
                          2.0f * layout.scale);
    }
    ImGui::End();
}

}  // namespace velmur
