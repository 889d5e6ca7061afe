#pragma once

#include <imgui.h>

#include "editor/PanelLayout.h"
#include "math/Vector4D.h"

namespace velmur {

// What the editor's fixed panels share in drawing with Dear ImGui: their windows placed by the
// layout, the colour that marks what is chosen, colours of the palette as ImGui's.
struct PanelDrawing {
    static constexpr ImGuiWindowFlags fixedPanel =
        ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
        ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoSavedSettings |
        ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoBringToFrontOnFocus;
    static ImVec4 chosenColour() { return ImVec4(0.85f, 0.55f, 0.15f, 1.0f); }

    static ImVec2 corner(const PanelLayout::Rect& r) { return ImVec2(r.x, r.y); }
    static ImVec2 size(const PanelLayout::Rect& r) { return ImVec2(r.width, r.height); }

    // A window of the layout, without padding: its widgets are placed by the layout too.
    static void beginPanel(const char* id, const PanelLayout::Rect& r) {
        ImGui::SetNextWindowPos(corner(r));
        ImGui::SetNextWindowSize(size(r));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
        ImGui::Begin(id, nullptr, fixedPanel);
        ImGui::PopStyleVar();
    }

    // Opaque, the light scaling red, green and blue.
    static ImU32 packed(const Vector4D& c, float light = 1.0f) {
        return ImGui::ColorConvertFloat4ToU32(ImVec4(c.x * light, c.y * light, c.z * light, 1.0f));
    }
};

}  // namespace velmur
