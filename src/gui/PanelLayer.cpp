/*
 * Wraps a Dear ImGui context on one GLFW window. init creates the context and both back ends.
 * frame rescales the font when the window height changes, runs the caller's draw between NewFrame
 * and Render, and then publishes the rectangles and the cover-all flag gathered during draw. The
 * input methods forward GLFW events to the GLFW back end, and key holds back a release that
 * arrives before any frame has seen its press. covers and takesKeys read what the last finished
 * frame published, and, like the input methods, do nothing while window is null (before a
 * successful init or after shutdown).
 */
#include "gui/PanelLayer.h"

#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>

#include "render/GLHeaders.h"

namespace velmur {

namespace {

// Text height in pixels at a scale of 1: readable in a window of 720 lines.
constexpr float fontPixels = 15.0f;

}  // namespace

PanelLayer::~PanelLayer() { shutdown(); }

bool PanelLayer::init(GLFWwindow* glfwWindow, const std::string& font) {
    // A second init while one is live, or a null window, is refused before anything is created.
    if (window != nullptr || glfwWindow == nullptr) return false;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // The panels are laid out by the program: nothing to remember between runs.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    // With callback installation off, the back end sees events only through key, character, button
    // and scroll below.
    if (!ImGui_ImplGlfw_InitForOpenGL(glfwWindow, false)) {
        std::cout << "[ERROR] the panels could not start on the window" << std::endl;
        ImGui::DestroyContext();
        return false;
    }
    // The pointer is followed whether or not the window has the keyboard's focus.
    ImGui_ImplGlfw_CursorEnterCallback(glfwWindow, 1);
    // On failure the GLFW back end already started is shut down before the context goes, undoing
    // init in reverse order.
    if (!ImGui_ImplOpenGL3_Init("#version 130")) {
        std::cout << "[ERROR] the panels could not start on OpenGL" << std::endl;
        ImGui_ImplGlfw_Shutdown();
        ImGui::DestroyContext();
        return false;
    }
    // window is set only once both back ends started, so a half-made layer stays not ready and
    // shutdown skips it.
    window = glfwWindow;
    // A font path that cannot be opened leaves fontFile empty, which makes applyScale use the
    // built-in font.
    fontFile = std::ifstream(font).good() ? font : std::string();
    return true;
}

void PanelLayer::shutdown() {
    if (window == nullptr) return;
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
    window = nullptr;
    // A scale of 0 makes the first frame after the next init call applyScale, and tells applyScale
    // that no font texture exists yet.
    scale = 0.0f;
    covered.clear();
    coversAll = false;
}

void PanelLayer::applyScale(float newScale) {
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Clear();
    // Example: a window 1080 pixels high gives scale 1.5 and a font of round(15 × 1.5) = 23
    // pixels.
    const float pixels = std::round(fontPixels * newScale);
    if (!fontFile.empty()) {
        io.Fonts->AddFontFromFileTTF(fontFile.c_str(), pixels);
    } else {
        ImFontConfig config;
        config.SizePixels = pixels;
        io.Fonts->AddFontDefault(&config);
    }
    // The first frame makes the font's texture with the back end's other objects.
    if (scale != 0.0f) {
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        (void)ImGui_ImplOpenGL3_CreateFontsTexture();
    }
    // The style starts from a fresh dark style each time, because ScaleAllSizes multiplies:
    // scaling the live style would compound the previous factor.
    ImGuiStyle style;
    ImGui::StyleColorsDark(&style);
    style.ScaleAllSizes(newScale);
    ImGui::GetStyle() = style;
    scale = newScale;
}

void PanelLayer::frame(const std::function<void()>& draw) {
    if (window == nullptr) return;
    int windowWidth = 0, windowHeight = 0;
    glfwGetWindowSize(window, &windowWidth, &windowHeight);
    // A window with no height (minimised) skips the whole frame, draw included, and the covered
    // areas of the last frame stay in force.
    if (windowHeight <= 0) return;
    const float wanted = scaleFor(windowHeight);
    // The font is rebuilt only when the height changed, since scaleFor depends on nothing else.
    if (wanted != scale) applyScale(wanted);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();
    coveredNext.clear();
    coversAllNext = false;
    draw();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    // Areas gathered in the Next buffers during draw replace the live ones only now, so events
    // between frames are tested against the panels just drawn.
    covered.swap(coveredNext);
    coversAll = coversAllNext;
    // releaseKeys counts down one step per frame; once at 0, takesKeys can be true again.
    if (releasedFrames > 0) --releasedFrames;
    pressedSinceFrame.clear();
    // Held-back releases are delivered after the frame that saw the press, so the next frame sees
    // the key up.
    for (const LateRelease& r : lateReleases)
        ImGui_ImplGlfw_KeyCallback(window, r.key, r.scancode, GLFW_RELEASE, r.mods);
    lateReleases.clear();
}

void PanelLayer::coverCurrentWindow() {
    const ImVec2 position = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    // Stored in window pixels from ImGui's window position and size; it takes effect when this
    // frame ends.
    coveredNext.push_back({position.x, position.y, size.x, size.y});
}

void PanelLayer::key(int key, int scancode, int action, int mods) {
    if (window == nullptr) return;
    // The panels read the keys held at each frame: a key let go before the frame that would
    // have seen it down is let go after that frame.
    if (action == GLFW_PRESS) pressedSinceFrame.push_back(key);
    if (action == GLFW_RELEASE && std::find(pressedSinceFrame.begin(), pressedSinceFrame.end(),
                                            key) != pressedSinceFrame.end()) {
        lateReleases.push_back({key, scancode, mods});
        return;
    }
    ImGui_ImplGlfw_KeyCallback(window, key, scancode, action, mods);
}

void PanelLayer::character(unsigned int codepoint) {
    if (window != nullptr) ImGui_ImplGlfw_CharCallback(window, codepoint);
}

void PanelLayer::button(int button, int action, int mods) {
    if (window != nullptr) ImGui_ImplGlfw_MouseButtonCallback(window, button, action, mods);
}

void PanelLayer::scroll(double xoffset, double yoffset) {
    if (window != nullptr) ImGui_ImplGlfw_ScrollCallback(window, xoffset, yoffset);
}

bool PanelLayer::covers(double x, double y) const {
    if (window == nullptr) return false;
    // A modal panel makes every point covered, whatever the rectangles.
    if (coversAll) return true;
    for (const Rect& rect : covered)
        if (rect.contains(x, y)) return true;
    return false;
}

bool PanelLayer::takesKeys() const {
    // WantTextInput reflects the last frame, which is why releaseKeys blocks this for two frames.
    return window != nullptr && releasedFrames == 0 && (coversAll || ImGui::GetIO().WantTextInput);
}

}  // namespace velmur
