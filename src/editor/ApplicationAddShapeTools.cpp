// The editor's keys for its tools: the block by its number, the tool by its letter, and the
// combinations with Ctrl, which are matched before any plain key.
#include <iostream>

#include "editor/AddShapeInteractor.h"
#include "editor/ApplicationAddShape.h"
#include "render/GLHeaders.h"

namespace velmur {

// With neither Ctrl nor Alt held, the key is left for the plain handlers. Alt alone runs no
// command, but it still swallows letters and digits. Commands run only on a press with a tool
// installed, so repeats and releases reach only the final check.
bool ApplicationAddShape::manageControlKey(int key, int action, int mods) {
    const bool control = (mods & GLFW_MOD_CONTROL) != 0;
    const bool alt = (mods & GLFW_MOD_ALT) != 0;
    if (!control && !alt) return false;
    if (control && action == GLFW_PRESS && interactor != nullptr) {
        AddShapeInteractor* tool = buildingTool();
        switch (key) {
            case GLFW_KEY_S:
                if (mods & GLFW_MOD_SHIFT)
                    showFilePanel(FilePanel::Mode::saveAs);
                else
                    (void)saveBuilding();
                return true;
            case GLFW_KEY_O:
                showFilePanel(FilePanel::Mode::open);
                return true;
            case GLFW_KEY_N: {
                // untitledName returns a name with neither a file nor a journal, so openBuilding
                // starts an empty building under it.
                const std::string file = untitledName();
                std::cout << "[Information] new building: " << file << std::endl;
                (void)openBuilding(file);
                return true;
            }
            case GLFW_KEY_C:
                if (tool->copySelection())
                    std::cout << "[Information] selection copied" << std::endl;
                return true;
            case GLFW_KEY_X:
                if (tool->cutSelection()) std::cout << "[Information] selection cut" << std::endl;
                return true;
            case GLFW_KEY_V:
                if (tool->startPaste()) std::cout << "[Information] pasting" << std::endl;
                return true;
            case GLFW_KEY_1:
            case GLFW_KEY_2:
            case GLFW_KEY_3: {
                static const char* const names[] = {"top", "front", "side"};
                // The offset 0 to 2 matches both the order of ViewSide and the names array: Ctrl+2
                // gives 1, which is front.
                const int side = key - GLFW_KEY_1;
                if (viewFrom(static_cast<ViewSide>(side)))
                    std::cout << "[Information] view from the " << names[side] << std::endl;
                return true;
            }
            default:
                break;
        }
    }
    // A letter or digit held with Ctrl or Alt is not its plain key (Ctrl+S does not move back).
    return (key >= GLFW_KEY_A && key <= GLFW_KEY_Z) || (key >= GLFW_KEY_0 && key <= GLFW_KEY_9);
}

bool ApplicationAddShape::applyEditorToolKey(int key, int mods) {
    if (interactor == nullptr) return false;
    AddShapeInteractor* tool = buildingTool();
    using Tool = BuildingInteractor::Tool;
    // The keys 1 to 9 choose block indices 0 to 8.
    if (key >= GLFW_KEY_1 && key <= GLFW_KEY_9) {
        (void)tool->selectBlock(static_cast<unsigned int>(key - GLFW_KEY_1));
        return true;
    }
    switch (key) {
        case GLFW_KEY_ESCAPE:
            // Esc also disarms a waiting eyedropper or symmetry plane.
            oneShot.clear();
            tool->setTool(Tool::single);
            break;
        case GLFW_KEY_B:
            tool->setTool(Tool::box);
            break;
        case GLFW_KEY_L:
            tool->setTool(Tool::line);
            break;
        case GLFW_KEY_C:
            tool->setTool(Tool::paint);
            break;
        case GLFW_KEY_E:
            tool->setTool(Tool::select);
            break;
        // The cases that return at once do not log a tool change; only the cases that break reach
        // the log line below.
        case GLFW_KEY_R:
            (void)tool->transformSelectionOrPaste((mods & GLFW_MOD_SHIFT) != 0);
            return true;
        case GLFW_KEY_I:
            (void)tool->pickUpBlock();
            return true;
        case GLFW_KEY_N:
            (void)tool->toggleSymmetry((mods & GLFW_MOD_SHIFT) != 0);
            return true;
        case GLFW_KEY_BACKSPACE:
            (void)tool->removeSelection();
            return true;
        default:
            return false;
    }
    std::cout << "[Information] tool: " << BuildingInteractor::toolName(tool->getTool())
              << std::endl;
    return true;
}

}  // namespace velmur
