#pragma once

#include <string>

#include "core/Object.h"
#include "math/Vector4D.h"

namespace velmur {

class Module;

// The look of the GUI (sizes, font, colours) for windows to use, read from the "GUI" element of
// the configuration; every value has a default.
class GUIManager : public Object {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    static GUIManager* GetInstance();
    static void endService();

    // False when there is no configuration or it has no top-level "GUI" element; a key that is
    // missing or does not read keeps its current value.
    bool applyConfig(Module* config);
    void dump() const override;

    float menuWidth = 200.0f;
    float lineWidth = 40.0f;
    float lineRatio = 1.1f;
    float lineHeight = 0.08f;
    std::string fontName = "Arial";
    Vector4D colorFront{0, 0, 0, 1};
    Vector4D colorBackground{1, 1, 1, 1};
    Vector4D colorHighlight{0.5f, 0.5f, 0.5f, 0.5f};
    Vector4D colorFontFront{0, 0, 0, 1};
    Vector4D colorFontBackground{1, 1, 1, 0};
    Vector4D colorFontHighlight{0.5f, 0.5f, 0.5f, 0.5f};

private:
    GUIManager() = default;
    GUIManager(const GUIManager&) = delete;
    GUIManager& operator=(const GUIManager&) = delete;

    static GUIManager* guiManager;
};

}  // namespace velmur
