// The editor's panels: the tools, the blocks with the colours, and the file panel of Ctrl+O and
// Ctrl+Shift+S; and the building they open or make.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>

#include "building/BuildingBlock.h"
#include "building/BuildingDocument.h"
#include "building/BuildingStore.h"
#include "building/BuildingVoxel.h"
#include "editor/AddShapeInteractor.h"
#include "editor/ApplicationAddShape.h"
#include "editor/BlockPicture.h"
#include "editor/PanelLayout.h"
#include "geometry/MaterialBase.h"
#include "render/GLHeaders.h"

namespace velmur {

namespace {

constexpr ImGuiWindowFlags fixedPanel =
    ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
    ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoSavedSettings |
    ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoBringToFrontOnFocus;
const ImVec4 chosenColour(0.85f, 0.55f, 0.15f, 1.0f);
constexpr const char* fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

ImVec2 corner(const PanelLayout::Rect& r) { return ImVec2(r.x, r.y); }
ImVec2 size(const PanelLayout::Rect& r) { return ImVec2(r.width, r.height); }

// A window of the layout, without padding: its widgets are placed by the layout too.
void beginPanel(const char* id, const PanelLayout::Rect& r) {
    ImGui::SetNextWindowPos(corner(r));
    ImGui::SetNextWindowSize(size(r));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::Begin(id, nullptr, fixedPanel);
    ImGui::PopStyleVar();
}

ImU32 packed(const Vector4D& c, float light = 1.0f) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.x * light, c.y * light, c.z * light, 1.0f));
}

}  // namespace

bool ApplicationAddShape::initPanels() {
    if (!panels.init(window, fontFile)) return false;
    std::cout << "[Information] panels ready" << std::endl;
    return true;
}

void ApplicationAddShape::drawPanels() {
    if (interactor == nullptr) return;
    const PanelLayout layout = PanelLayout::of(width, height);
    drawToolPanel(layout);
    drawBlockPanel(layout);
    const std::string chosen = filePanel.draw(panels, layout.scale);
    if (!chosen.empty()) {
        // Acted on after the frame: opening a building changes what the frame is drawing.
        pendingFile = chosen;
        pendingMode = filePanel.getMode();
    }
}

void ApplicationAddShape::drawToolPanel(const PanelLayout& layout) {
    AddShapeInteractor* tool = buildingTool();
    using Tool = BuildingInteractor::Tool;
    static const char* const labels[PanelLayout::toolCount] = {
        "Single block", "Box", "Line", "Paint", "Select", "Eyedropper", "Symmetry"};
    beginPanel("##tools", layout.tools);
    panels.coverCurrentWindow();
    for (int i = 0; i < PanelLayout::toolCount; ++i) {
        bool chosen = false;
        if (i < 5) chosen = !oneShot.empty() ? false : tool->getTool() == static_cast<Tool>(i);
        if (i == 5) chosen = oneShot == "eyedropper";
        if (i == 6) chosen = tool->getSymmetry().on || oneShot == "symmetry";
        if (chosen) ImGui::PushStyleColor(ImGuiCol_Button, chosenColour);
        ImGui::SetCursorScreenPos(corner(layout.toolButton[i]));
        const bool clicked = ImGui::Button(labels[i], size(layout.toolButton[i]));
        if (chosen) ImGui::PopStyleColor();
        if (!clicked) continue;
        if (i < 5) {
            oneShot.clear();
            tool->setTool(static_cast<Tool>(i));
            std::cout << "[Information] tool: " << BuildingInteractor::toolName(tool->getTool())
                      << std::endl;
        } else if (i == 6 && tool->getSymmetry().on) {
            oneShot.clear();
            (void)tool->toggleSymmetry(false);
            std::cout << "[Information] symmetry off" << std::endl;
        } else {
            // One shot: the next right click on a block takes it, or puts the plane through it.
            oneShot = i == 5 ? "eyedropper" : "symmetry";
            std::cout << "[Information] tool: " << oneShot << ", click a block" << std::endl;
        }
    }
    ImGui::End();
}

void ApplicationAddShape::drawBlockPanel(const PanelLayout& layout) {
    AddShapeInteractor* tool = buildingTool();
    beginPanel("##blocks", layout.blocks);
    panels.coverCurrentWindow();
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const unsigned int nextCode = tool->materials[tool->materialIndex]
                                      ? tool->materials[tool->materialIndex]->getCode()
                                      : tool->materialIndex;
    const Vector4D nextColour = colors[nextCode % colorCount];
    const BuildingStore* store = BuildingStore::getInstance();
    for (int i = 0; i < PanelLayout::blockCount; ++i) {
        const PanelLayout::Rect& r = layout.blockButton[i];
        ImGui::SetCursorScreenPos(corner(r));
        ImGui::PushID(i);
        if (ImGui::InvisibleButton("block", size(r))) {
            (void)tool->selectBlock(static_cast<unsigned int>(i));
            std::cout << "[Information] block chosen: " << i << std::endl;
        }
        ImGui::PopID();
        const bool current = tool->blockIndex == static_cast<unsigned int>(i);
        const bool hovered = ImGui::IsItemHovered();
        draw->AddRectFilled(corner(r), ImVec2(r.x + r.width, r.y + r.height),
                            ImGui::GetColorU32(current   ? ImGuiCol_ButtonActive
                                               : hovered ? ImGuiCol_ButtonHovered
                                                         : ImGuiCol_FrameBg));
        const BuildingBlock* block = store->getBuildingBlock(static_cast<unsigned int>(i));
        if (block == nullptr || block->shape == nullptr) continue;
        const BlockPicture picture = BlockPicture::of(*block->shape, tool->rotation);
        const float inset = r.width * 0.1f, span = r.width - 2.0f * inset;
        for (const BlockPicture::Face& f : picture.faces) {
            const auto at = [&](int k) {
                return ImVec2(r.x + inset + f.x[k] * span, r.y + inset + f.y[k] * span);
            };
            draw->AddTriangleFilled(at(0), at(1), at(2), packed(nextColour, f.light));
        }
        if (current)
            draw->AddRect(corner(r), ImVec2(r.x + r.width, r.y + r.height),
                          ImGui::ColorConvertFloat4ToU32(chosenColour), 0.0f, 0,
                          2.0f * layout.scale);
    }
    // The next block's colour, then the three materials, the current one outlined.
    for (int i = 0; i < PanelLayout::swatchCount; ++i) {
        const PanelLayout::Rect& r = layout.swatch[i];
        const unsigned int material = static_cast<unsigned int>(i - 1);
        const MaterialBase* base = i > 0 ? tool->materials[material] : nullptr;
        const unsigned int code = i == 0 ? nextCode : (base ? base->getCode() : material);
        const Vector4D c = colors[code % colorCount];
        ImGui::SetCursorScreenPos(corner(r));
        ImGui::PushID(100 + i);
        if (ImGui::ColorButton("colour", ImVec4(c.x, c.y, c.z, 1.0f),
                               ImGuiColorEditFlags_NoTooltip | ImGuiColorEditFlags_NoDragDrop |
                                   ImGuiColorEditFlags_NoBorder,
                               size(r)) &&
            i > 0) {
            tool->materialIndex = material;
            (void)tool->updateTool();
            std::cout << "[Information] material chosen: " << code << std::endl;
        }
        ImGui::PopID();
        if (i > 0 && material == tool->materialIndex)
            draw->AddRect(ImVec2(r.x - layout.scale, r.y - layout.scale),
                          ImVec2(r.x + r.width + layout.scale, r.y + r.height + layout.scale),
                          ImGui::ColorConvertFloat4ToU32(chosenColour), 0.0f, 0,
                          2.0f * layout.scale);
    }
    ImGui::End();
}

void ApplicationAddShape::beginWork(const std::string& label, uint64_t expectedBytes) {
    work = Work{label, glfwGetTime(), expectedBytes, -1.0, false};
}

void ApplicationAddShape::workProgress(double fraction, uint64_t bytes) {
    const double now = glfwGetTime();
    if (work.label.empty() || now - work.start < progressDelay || now - work.lastDraw < 0.05)
        return;
    work.lastDraw = now;
    if (!work.shown) {
        work.shown = true;
        std::cout << "[Information] progress shown: " << work.label << std::endl;
    }
    std::string text;
    if (fraction < 0.0 && work.expectedBytes > 0)
        fraction = std::min(0.99, double(bytes) / double(work.expectedBytes));
    if (fraction >= 0.0) text = std::to_string(std::lround(fraction * 100.0)) + " %";
    if (bytes > 0) text += (text.empty() ? "" : ", ") + std::to_string(bytes >> 20) + " MB";
    // The building may be half made: the frame holds the background and the bar alone.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    panels.frame([&] {
        const PanelLayout layout = PanelLayout::of(width, height);
        const ImVec2 size(420.0f * layout.scale, 0.0f);
        ImGui::SetNextWindowPos(ImVec2((width - size.x) / 2.0f, height / 2.0f), ImGuiCond_Always,
                                ImVec2(0.0f, 0.5f));
        ImGui::SetNextWindowSize(size);
        ImGui::Begin("##progress", nullptr,
                     ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                         ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
        panels.coverCurrentWindow();
        ImGui::TextUnformatted(work.label.c_str());
        ImGui::ProgressBar(std::max(0.0, fraction), ImVec2(-1.0f, 0.0f), text.c_str());
        ImGui::End();
    });
    glfwSwapBuffers(window);
}

void ApplicationAddShape::watchDocument() {
    document->onChange = [this] { updateTitle(); };
    document->loadProgress = [this](double fraction) { workProgress(fraction, 0); };
    document->saveProgress = [this](uint64_t bytes) { workProgress(-1.0, bytes); };
}

bool ApplicationAddShape::takeOneShotClick(int button, int action) {
    if (button != GLFW_MOUSE_BUTTON_RIGHT) return false;
    if (action == GLFW_RELEASE && oneShotReleasePending) {
        oneShotReleasePending = false;
        return true;
    }
    if (action != GLFW_PRESS || oneShot.empty() || panels.covers(cursorX, cursorY)) return false;
    AddShapeInteractor* tool = buildingTool();
    const bool done = oneShot == "eyedropper" ? tool->pickUpBlock() : tool->toggleSymmetry(false);
    if (done && oneShot == "symmetry") {
        const BuildingInteractor::Symmetry& mirror = tool->getSymmetry();
        std::cout << "[Information] symmetry across " << static_cast<char>('x' + mirror.axis)
                  << " = " << mirror.plane2 * 0.5 << std::endl;
    }
    // A click beside every block keeps the tool waiting for one on a block.
    if (!done) return true;
    oneShot.clear();
    oneShotReleasePending = true;
    return true;
}

void ApplicationAddShape::manageButton(GLFWwindow* window, int button, int action, int mods) {
    if (interactor != nullptr && takeOneShotClick(button, action)) return;
    Application3D::manageButton(window, button, action, mods);
}

void ApplicationAddShape::showFilePanel(FilePanel::Mode mode) {
    const std::filesystem::path current(saveName());
    const std::string folder =
        current.has_parent_path() ? current.parent_path().string() : std::string(".");
    std::cout << "[Information] file panel: "
              << (mode == FilePanel::Mode::open ? "open" : "save as") << std::endl;
    filePanel.show(mode, folder,
                   mode == FilePanel::Mode::saveAs ? current.filename().string() : std::string());
}

void ApplicationAddShape::actOnPendingFile() {
    if (pendingFile.empty()) return;
    const std::string file = pendingFile;
    pendingFile.clear();
    if (pendingMode == FilePanel::Mode::open) {
        std::cout << "[Information] opening " << file << std::endl;
        if (!std::filesystem::exists(file)) {
            std::cout << "[ERROR] no such building: " << file << std::endl;
            failure = "open failed: no file " + file;
            return;
        }
        (void)openBuilding(file);
    } else {
        std::cout << "[Information] saving as " << file << std::endl;
        (void)saveBuildingAs(file);
    }
}

uint64_t ApplicationAddShape::expectedSize(const std::string& file) {
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(file, error);
    return error ? 0 : uint64_t(size);
}

std::string ApplicationAddShape::untitledName() const {
    const std::string folder = fileLocations().saves;
    for (int n = 1;; ++n) {
        const std::string candidate =
            std::filesystem::path(folder + "untitled-" + std::to_string(n) + ".sav")
                .lexically_normal()
                .string();
        std::error_code error;
        if (!std::filesystem::exists(candidate, error) &&
            !std::filesystem::exists(candidate + ".journal", error))
            return candidate;
    }
}

bool ApplicationAddShape::openBuilding(const std::string& file) {
    // The edits not saved stay in the journal of the file they were made on.
    if (document) document->close();
    AddShapeInteractor* tool = buildingTool();
    (void)tool->cancelDrag();
    (void)tool->cancelPaste();
    releaseBuilding();
    if (!initBaseShape()) return false;
    fileName = file;
    openDocument(true);
    resetView = true;
    return !document->fileUnreadable();
}

void ApplicationAddShape::openDocument(bool loadFile) {
    watchDocument();
    beginWork("Opening " + saveName(), 0);
    (void)document->open(saveName(), BuildingDocument::Journal::write, loadFile,
                         fileLocations().journalFor(saveName()));
    endWork();
    if (document->fileUnreadable()) failure = "open failed: " + document->failure();
    (void)document->refresh();
    updateTitle();
}

bool ApplicationAddShape::saveBuildingAs(const std::string& file) {
    if (!document) return false;
    if (fileLocations().isShipped(file)) {
        std::cout << "[ERROR] not saved: " << file << " is part of the installed program"
                  << std::endl;
        failure = "save failed: " + file + " belongs to the installed program";
        return false;
    }
    beginWork("Saving " + file, expectedSize(file));
    const bool saved = document->saveAs(file, fileLocations().journalFor(file));
    endWork();
    if (!saved) {
        failure = "save failed: " + document->failure();
        return false;
    }
    fileName = file;
    updateTitle();
    return true;
}

}  // namespace velmur
