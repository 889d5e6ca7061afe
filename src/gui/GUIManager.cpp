/*
 * Keeps one lazily created GUIManager for the process and fills its look settings from a
 * configuration Module. applyConfig finds the GUI element and reads each key into its field, so
 * defaults remain for keys that are missing. dump prints the same fields.
 */
#include "gui/GUIManager.h"

#include <iostream>
#include <utility>

#include "parser/Module.h"

namespace velmur {

const char* GUIManager::className = "GUIManager";
GUIManager* GUIManager::guiManager = nullptr;

GUIManager* GUIManager::GetInstance() {
    // Created on the first call. endService deletes it and resets the pointer, so a later call
    // creates a fresh instance with default values.
    if (!guiManager) guiManager = new GUIManager();
    return guiManager;
}

void GUIManager::endService() {
    delete guiManager;
    guiManager = nullptr;
}

namespace {

// Each key is looked up from the first child, so the order of the keys in the file is free. The
// queries write into their argument even when the text does not read, hence the temporaries.
void readFloat(BaseParserElement& gui, const char* key, float& field) {
    float read = 0;
    gui.startAttributes();
    if (gui.getNextAttributeValueFloat(key, read)) field = read;
}

void readColor(BaseParserElement& gui, const char* key, Vector4D& field) {
    gui.startAttributes();
    (void)gui.getNextAttributeValueVector4D(key, field);  // sets the colour only when it reads
}

}  // namespace

bool GUIManager::applyConfig(Module* config) {
    if (!config) return false;
    config->startAttributes();
    BaseParserElement* gui = config->getNextAttribute("GUI");
    if (!gui) return false;

    readFloat(*gui, "menuWidth", menuWidth);
    readFloat(*gui, "lineWidth", lineWidth);
    readFloat(*gui, "lineRatio", lineRatio);
    readFloat(*gui, "lineHeight", lineHeight);
    // The font name is queried straight into its field, without a temporary.
    gui->startAttributes();
    (void)gui->getNextAttributeValueString("fontName", fontName);
    readColor(*gui, "colorFront", colorFront);
    readColor(*gui, "colorBackground", colorBackground);
    readColor(*gui, "colorHighlight", colorHighlight);
    readColor(*gui, "colorFontFront", colorFontFront);
    readColor(*gui, "colorFontBackground", colorFontBackground);
    readColor(*gui, "colorFontHighlight", colorFontHighlight);
    return true;
}

void GUIManager::dump() const {
    std::cout << "menuWidth: " << menuWidth << std::endl;
    std::cout << "lineWidth: " << lineWidth << std::endl;
    std::cout << "lineRatio: " << lineRatio << std::endl;
    std::cout << "lineHeight: " << lineHeight << std::endl;
    std::cout << "fontName: " << fontName << std::endl;
    // Pairs each key with its field, so the colours print under the names that applyConfig reads.
    const std::pair<const char*, const Vector4D*> colors[] = {
        {"colorFront", &colorFront},
        {"colorBackground", &colorBackground},
        {"colorHighlight", &colorHighlight},
        {"colorFontFront", &colorFontFront},
        {"colorFontBackground", &colorFontBackground},
        {"colorFontHighlight", &colorFontHighlight}};
    for (const auto& [key, color] : colors)
        std::cout << key << ": " << color->x << " " << color->y << " " << color->z << " "
                  << color->w << std::endl;
}

}  // namespace velmur
