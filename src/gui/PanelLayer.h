#pragma once

#include <functional>
#include <string>
#include <vector>

struct GLFWwindow;

namespace velmur {

// The panels of Dear ImGui over the scene: their context, its GLFW and OpenGL 3 back ends and the
// font, which grows with the window. Events are handed in by the application after its own GUI
// had them; covers() and takesKeys() say whether the panels keep them from the scene.
class PanelLayer {
public:
    // A rectangle of window pixels.
    struct Rect {
        float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
        bool contains(double px, double py) const {
            return px >= x && px < x + width && py >= y && py < y + height;
        }
    };

    PanelLayer() = default;
    PanelLayer(const PanelLayer&) = delete;
    PanelLayer& operator=(const PanelLayer&) = delete;
    ~PanelLayer();

    // Creates the context for a window whose GL context is current; false when a back end
    // failed (said in one log line). fontFile: a TrueType font, else the built-in one.
    [[nodiscard]] bool init(GLFWwindow* window, const std::string& fontFile);
    bool ready() const { return window != nullptr; }
    void shutdown();

    // The scale of every text and size on the panels for a window that many pixels high: 1 at
    // 720 lines, 2 at 1440.
    static float scaleFor(int windowHeight) { return windowHeight / 720.0f; }
    float getScale() const { return scale; }

    // One frame: the panels are drawn by draw, between the ImGui frame's start and its render.
    void frame(const std::function<void()>& draw);

    // Inside draw: the current ImGui window takes the clicks over it from the next event on.
    void coverCurrentWindow();
    // Inside draw: every click and key goes to the panels (a modal panel is open).
    void coverAll() { coversAllNext = true; }

    void key(int key, int scancode, int action, int mods);
    void character(unsigned int codepoint);
    void button(int button, int action, int mods);
    void scroll(double xoffset, double yoffset);

    // Whether a click at that window pixel is the panels'.
    bool covers(double x, double y) const;
    // Whether keys are the panels' (a text field is being typed in, or a modal panel is open).
    bool takesKeys() const;
    // The keyboard is given back at once (a modal panel closed by a key): the panels would learn
    // that their text field is gone only over the next two frames, and a key typed meanwhile
    // belongs to the tools.
    void releaseKeys() { releasedFrames = 2; }

private:
    // Loads the font at the size of the window's scale and sizes the style with it.
    void applyScale(float newScale);

    GLFWwindow* window = nullptr;
    std::string fontFile;
    float scale = 0.0f;
    std::vector<Rect> covered, coveredNext;
    // Keys pressed since the last frame, and those of them already let go.
    struct LateRelease {
        int key, scancode, mods;
    };
    std::vector<int> pressedSinceFrame;
    std::vector<LateRelease> lateReleases;
    bool coversAll = false, coversAllNext = false;
    int releasedFrames = 0;
};

}  // namespace velmur
