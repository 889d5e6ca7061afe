// The editor's panels: the tools, the blocks with the colours, and the file panel of Ctrl+O and
// Ctrl+Shift+S; and the building they open or make.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>

#include "building/BuildingDocument.h"
#include "editor/AddShapeInteractor.h"
#include "editor/ApplicationAddShape.h"
#include "editor/PalettePanel.h"
#include "editor/PanelLayout.h"
#include "editor/ToolPanels.h"
#include "render/GLHeaders.h"

namespace velmur {

namespace {

// initPanels hands this fixed system path to panels.init, and fails when that init fails.
constexpr const char* fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

}  // namespace

bool ApplicationAddShape::initPanels() {
    if (!panels.init(window, fontFile)) return false;
    std::cout << "[Information] panels ready" << std::endl;
    return true;
}

// Returns before drawing anything while no tool is installed or no document exists: the panels
// below need buildingTool() and the document's palette.
void ApplicationAddShape::drawPanels() {
    if (interactor == nullptr) return;
    const PanelLayout layout = PanelLayout::of(width, height);
    if (!document) return;
    ToolPanels::draw(layout, panels, *buildingTool(), document->building().getPalette(), oneShot);
    palettePanel.draw(layout, panels, *buildingTool(), *document);
    // The path the user confirmed in this frame, or an empty string when none was confirmed;
    // layout.scale sizes the panel for the window.
    const std::string chosen = filePanel.draw(panels, layout.scale);
    if (!chosen.empty()) {
        // Acted on after the frame: opening a building changes what the frame is drawing.
        pendingFile = chosen;
        // The mode is kept with the file so that actOnPendingFile knows whether to open it or save
        // to it.
        pendingMode = filePanel.getMode();
        // The panel closed itself: a key typed next (Ctrl+S right after an open) is the tools'.
        panels.releaseKeys();
    }
}

// lastDraw starts at -1 so that the first call past progressDelay always draws; shown stays false
// until then, so the log line is written once per piece of work.
void ApplicationAddShape::beginWork(const std::string& label, uint64_t expectedBytes) {
    work = Work{label, glfwGetTime(), expectedBytes, -1.0, false};
}

// Runs from the document's progress hooks in the middle of an open or a save, so it clears, draws
// and swaps a frame by itself. It does nothing when no work is set, before progressDelay has
// passed, or within 0.05 s of its last frame, which caps it at about 20 frames a second.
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
    // bytes >> 20 counts whole MiB and truncates, so 1.5 MiB is shown as "1 MB".
    if (bytes > 0) text += (text.empty() ? "" : ", ") + std::to_string(bytes >> 20) + " MB";
    // The building may be half made: the frame holds the background and the bar alone.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    panels.frame([&] {
        const PanelLayout layout = PanelLayout::of(width, height);
        const ImVec2 size(420.0f * layout.scale, 0.0f);
        // The x position centres the window horizontally, and the pivot's 0.5 centres it
        // vertically on half the height.
        ImGui::SetNextWindowPos(ImVec2((width - size.x) / 2.0f, height / 2.0f), ImGuiCond_Always,
                                ImVec2(0.0f, 0.5f));
        ImGui::SetNextWindowSize(size);
        ImGui::Begin("##progress", nullptr,
                     ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                         ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
        panels.coverCurrentWindow();
        ImGui::TextUnformatted(work.label.c_str());
        // A negative fraction, meaning the bytes are known but no size was expected, draws an
        // empty bar with only the byte text. A width of -1 fills the window.
        ImGui::ProgressBar(std::max(0.0, fraction), ImVec2(-1.0f, 0.0f), text.c_str());
        ImGui::End();
    });
    glfwSwapBuffers(window);
}

// The hooks capture this. openDocument installs them before it opens the document, so the load
// already reports its progress.
void ApplicationAddShape::watchDocument() {
    document->onChange = [this] { updateTitle(); };
    document->loadProgress = [this](double fraction) { workProgress(fraction, 0); };
    document->saveProgress = [this](uint64_t bytes) { workProgress(-1.0, bytes); };
}

// Returns true when the click is consumed. A successful right press clears oneShot and also
// swallows the matching release, so that release never reaches Application3D. Any value of oneShot
// other than "eyedropper" runs the symmetry toggle.
bool ApplicationAddShape::takeOneShotClick(int button, int action) {
    if (button != GLFW_MOUSE_BUTTON_RIGHT) return false;
    if (action == GLFW_RELEASE && oneShotReleasePending) {
        oneShotReleasePending = false;
        return true;
    }
    // A right press over a panel is left for the panels, even while a tool is armed.
    if (action != GLFW_PRESS || oneShot.empty() || panels.covers(cursorX, cursorY)) return false;
    AddShapeInteractor* tool = buildingTool();
    const bool done = oneShot == "eyedropper" ? tool->pickUpBlock() : tool->toggleSymmetry(false);
    // A click beside every block keeps the tool waiting for one on a block.
    if (!done) return true;
    oneShot.clear();
    oneShotReleasePending = true;
    return true;
}

void ApplicationAddShape::manageButton(GLFWwindow* window, int button, int action, int mods) {
    // Without an installed tool there is no buildingTool(), so the one-shot check is skipped.
    if (interactor != nullptr && takeOneShotClick(button, action)) return;
    Application3D::manageButton(window, button, action, mods);
}

void ApplicationAddShape::manageChar(GLFWwindow* window, unsigned int codepoint) {
    if (filePanel.isShown())
        filePanel.type(codepoint);
    else
        Application3D::manageChar(window, codepoint);
}

void ApplicationAddShape::showFilePanel(FilePanel::Mode mode) {
    // For example, "saves/house.sav" gives the folder "saves" and, in save-as mode, the suggested
    // name "house.sav". A bare file name has no parent, so the folder becomes ".".
    const std::filesystem::path current(saveName());
    const std::string folder =
        current.has_parent_path() ? current.parent_path().string() : std::string(".");
    std::cout << "[Information] file panel: "
              << (mode == FilePanel::Mode::open ? "open" : "save as") << std::endl;
    filePanel.show(mode, folder,
                   mode == FilePanel::Mode::saveAs ? current.filename().string() : std::string(),
                   saveName());
}

void ApplicationAddShape::actOnPendingFile() {
    if (pendingFile.empty()) return;
    // The request is copied and cleared first, so that a failed open or save is not retried in the
    // next frame.
    const std::string file = pendingFile;
    pendingFile.clear();
    if (pendingMode == FilePanel::Mode::open) {
        std::cout << "[Information] opening " << file << std::endl;
        // Only the panel's open refuses a missing file; openBuilding by itself treats a missing
        // file as a new building, which is what Ctrl+N relies on.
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

// The error_code overload reports failure instead of throwing. A missing target gives 0, and the
// progress bar then shows only the bytes written.
uint64_t ApplicationAddShape::expectedSize(const std::string& file) {
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(file, error);
    return error ? 0 : uint64_t(size);
}

std::string ApplicationAddShape::untitledName() const {
    const std::string folder = fileLocations().saves;
    // The search counts up without bound until a name is free. For example, with untitled-1.sav
    // existing and untitled-2.sav.journal existing, it returns untitled-3.sav.
    for (int n = 1;; ++n) {
        const std::string candidate =
            std::filesystem::path(folder + "untitled-" + std::to_string(n) + ".sav")
                .lexically_normal()
                .string();
        std::error_code error;
        // exists with an error_code returns false when it fails, so a name that cannot be checked
        // counts as free.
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
    palettePanel.closePicker();
    releaseBuilding();
    // Another building: its palette is sent whole.
    shownPalette = ~0ULL;
    if (!initBaseShape()) return false;
    // fileName is set before openDocument, because saveName() reads it there.
    fileName = file;
    openDocument(true);
    resetView = true;
    return !document->fileUnreadable();
}

void ApplicationAddShape::openDocument(bool loadFile) {
    watchDocument();
    // A load reports its progress as fractions, so no expected byte count is given.
    beginWork("Opening " + saveName(), 0);
    (void)document->open(saveName(), BuildingDocument::Journal::write, loadFile,
                         fileLocations().journalFor(saveName()));
    endWork();
    // An unreadable file is reported, but the title and the refresh still follow.
    if (document->fileUnreadable()) failure = "open failed: " + document->failure();
    (void)document->refresh();
    updateTitle();
}

bool ApplicationAddShape::saveBuildingAs(const std::string& file) {
    if (!document) return false;
    // A file of the installed program is refused before anything is written.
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
    // fileName changes only after a successful save, so a failed save-as keeps the previous file.
    fileName = file;
    updateTitle();
    return true;
}

}  // namespace velmur
