#include <iostream>

#include "app/Application3D.h"
#include "app/ApplicationManager3D.h"
#include "gui/GUI.h"
#include "models/ModelManager.h"
#include "parser/Module.h"
#include "render/GLHeaders.h"
#include "world/IInteractor.h"
#include "world/World.h"

namespace velmur {

namespace {

constexpr int actionRelease = GLFW_RELEASE;
constexpr int actionPress = GLFW_PRESS;
constexpr int actionRepeat = GLFW_REPEAT;
constexpr int rightButton = GLFW_MOUSE_BUTTON_RIGHT;
constexpr int middleButton = GLFW_MOUSE_BUTTON_MIDDLE;

}  // namespace

bool Application3D::initEvents() {
    (void)ApplicationManager3D::getInstance()->syndicateWindow(window, this);
    pickingVerbose = configSwitch("Picking", "Verbose");
    if (pickingVerbose) std::cout << "[Information] Picking is now verbose" << std::endl;
    return true;
}

void Application3D::manageKey(GLFWwindow*, int key, int scancode, int action, int mods) {
    // Every key event counts, releases included: the main loop turns the count into moveStep.
    ++keyEventCount;
    if (gui != nullptr && gui->getFocusWindow() != nullptr) {
        guiEvent.action = action;
        guiEvent.scanCode = scancode;
        guiEvent.key = key;
        guiEvent.modifier = mods;
        if (gui->manageKey(guiEvent)) return;
    }
    if (action == actionPress)
        std::cout << "Key Pressed: " << key << std::endl;
    else if (action == actionRepeat)
        std::cout << "Key repeated: " << key << std::endl;
    else
        return;
    std::cout << "next step for key: " << key << std::endl;
    if (world == nullptr) return;
    switch (key) {
        case GLFW_KEY_Z:
            world->moveIn(moveStep);
            checkChangePointOfView();
            break;
        case GLFW_KEY_S:
            world->moveIn(-moveStep);
            checkChangePointOfView();
            break;
        case GLFW_KEY_UP:
            world->rotX(0.1f);
            break;
        case GLFW_KEY_DOWN:
            world->rotX(-0.1f);
            break;
        case GLFW_KEY_RIGHT:
            world->rotY(0.1f);
            break;
        case GLFW_KEY_LEFT:
            world->rotY(-0.1f);
            break;
        case GLFW_KEY_O:
            moveAtSpawnPoint();
            checkChangePointOfView();
            break;
        case GLFW_KEY_P:
            if (modelManager != nullptr) modelManager->modelNext();
            break;
        case GLFW_KEY_M:
            if (modelManager != nullptr) modelManager->modelPrevious();
            break;
        default:
            (void)applyToolKey(key);
            break;
    }
}

bool Application3D::applyToolKey(int key) {
    // Every key of the current tool, in one table. The operations on the selected object go
    // through the world, which holds the selection and clears it when the object is deleted.
    struct ToolKey {
        int key;
        void (*apply)(Application3D& app);
    };
    static const ToolKey toolKeys[] = {
        {GLFW_KEY_DELETE, [](Application3D& app) { app.world->deleteSelection(); }},
        {GLFW_KEY_PAGE_UP, [](Application3D& app) { app.world->rotSelection(app.rotationStep); }},
        {GLFW_KEY_PAGE_DOWN,
         [](Application3D& app) { app.world->rotSelection(-app.rotationStep); }},
        {GLFW_KEY_KP_ADD, [](Application3D& app) { app.world->addSelection(); }},
        {GLFW_KEY_KP_SUBTRACT, [](Application3D& app) { app.world->subtractSelection(); }},
        {GLFW_KEY_TAB,
         [](Application3D& app) {
             app.rotationAxis = (app.rotationAxis + 1) % 3;
             if (app.interactor != nullptr) app.interactor->setRotationAxis(app.rotationAxis);
         }},
        {GLFW_KEY_INSERT,
         [](Application3D& app) {
             if (app.interactor != nullptr) app.interactor->add(nullptr, nullptr, nullptr, nullptr);
         }},
        {GLFW_KEY_KP_8,
         [](Application3D& app) {
             if (app.interactor != nullptr) app.interactor->increaseMaterial();
         }},
        {GLFW_KEY_KP_2,
         [](Application3D& app) {
             if (app.interactor != nullptr) app.interactor->decreaseMaterial();
         }},
    };
    if (world == nullptr) return false;
    for (const ToolKey& toolKey : toolKeys) {
        if (toolKey.key != key) continue;
        toolKey.apply(*this);
        return true;
    }
    return false;
}

void Application3D::manageCursorPos(GLFWwindow*, double x, double y) {
    cursorX = x;
    cursorY = y;
    guiEvent.x = static_cast<int>(x);
    guiEvent.y = static_cast<int>(y);
    guiEvent.modifier = 0;
    // A camera drag begun in the scene follows the cursor over the GUI too.
    if (world != nullptr) (void)mouseCamera.follow(*world, x, y);
    if (gui != nullptr && gui->moveCursor(guiEvent)) return;
    if (world == nullptr) return;
    // Over a panel the pointer points at the panel, not at a cell behind it.
    if (panels.covers(x, y)) {
        if (interactor != nullptr) interactor->move(nullptr, nullptr, nullptr, nullptr);
        world->moveSelectionBeam(guiEvent.x, guiEvent.y);
        return;
    }
    pointAt(guiEvent.x, guiEvent.y);
}

void Application3D::pointAt(int x, int y) {
    if (!pointedFace) pointedFace = std::make_unique<Triangle>();
    Vector4D origin;
    Vector4D direction;
    IObject3D* object = world->pickObject(x, y, *pointedFace, origin, direction);
    if (interactor != nullptr) interactor->move(object, pointedFace.get(), &origin, &direction);
    world->moveSelectionBeam(x, y);
}

void Application3D::manageButton(GLFWwindow*, int button, int action, int mods) {
    // Ended before the GUI sees the release, which may happen over one of its windows.
    const bool viewDragged =
        button == middleButton && action == actionRelease && mouseCamera.release();
    guiEvent.x = static_cast<int>(cursorX);
    guiEvent.y = static_cast<int>(cursorY);
    guiEvent.action = action;
    guiEvent.button = button;
    guiEvent.modifier = mods;
    if (gui != nullptr && gui->button(guiEvent)) return;
    // The panels have every button event, and keep those of a press made over them.
    panels.button(button, action, mods);
    if (button >= 0 && button < 8) {
        if (action == actionPress) buttonOnPanels[button] = panels.covers(cursorX, cursorY);
        if (buttonOnPanels[button]) {
            if (action == actionRelease) buttonOnPanels[button] = false;
            return;
        }
    }
    if (world == nullptr || !pickingEnabled) return;
    if (interactor != nullptr) interactor->shiftHeld = (mods & GLFW_MOD_SHIFT) != 0;
    bool worldVerbose = world->verbose;
    world->verbose = pickingVerbose;
    int x = guiEvent.x;
    int y = guiEvent.y;
    if (action == actionRelease && button == rightButton) {
        Triangle triangle;
        Vector4D origin(0.0f, 0.0f, 0.0f, 1.0f);
        Vector4D direction(1.0f, 0.0f, 0.0f, 0.0f);
        IObject3D* object = world->pickObject(x, y, triangle, origin, direction);
        // Over nothing too: a drag of the tool may end off the object it began on.
        if (interactor != nullptr)
            interactor->release(object, object ? &triangle : nullptr, &origin, &direction);
    } else if (action == actionRelease) {
        // A drag of the view selects nothing; a middle click still selects.
        if (!viewDragged) world->pickObject(x, y);
    } else if (action == actionPress && button == middleButton) {
        mouseCamera.press(
            *world, x, y,
            (mods & GLFW_MOD_SHIFT) != 0 ? MouseCamera::Drag::pan : MouseCamera::Drag::orbit);
    } else if (action == actionPress && button == rightButton) {
        Triangle triangle;
        Vector4D origin(0.0f, 0.0f, 0.0f, 1.0f);
        Vector4D direction(1.0f, 0.0f, 0.0f, 0.0f);
        IObject3D* object = world->pickObject(x, y, triangle, origin, direction);
        if (object != nullptr) {
            pickedTriangle = triangle;
            pickedObject = object;
        }
        if (interactor != nullptr)
            interactor->press(object, object ? &triangle : nullptr, &origin, &direction);
    }
    world->verbose = worldVerbose;
}

void Application3D::manageScroll(GLFWwindow*, double xoffset, double yoffset) {
    panels.scroll(xoffset, yoffset);
    if (panels.covers(cursorX, cursorY)) return;
    if (world == nullptr || yoffset == 0.0) return;
    const int x = static_cast<int>(cursorX);
    const int y = static_cast<int>(cursorY);
    MouseCamera::zoom(*world, x, y, yoffset);
    // The view moved under a cursor that did not: the marker and the beam follow the view.
    pointAt(x, y);
}

void Application3D::manageChar(GLFWwindow*, unsigned int codepoint) { panels.character(codepoint); }

bool Application3D::panelsTakeKey(int key, int scancode, int action, int mods) {
    if (!panels.ready()) return false;
    // Asked before the key reaches them: a key that opens a text field is not typed into it.
    const bool taken = panels.takesKeys();
    panels.key(key, scancode, action, mods);
    return taken;
}

void Application3D::setInteractor(IInteractor* newInteractor) {
    // Setting the current tool again must not free it.
    if (newInteractor != interactor) delete interactor;
    interactor = newInteractor;
    if (world != nullptr) world->setInteractor(interactor);
}

void Application3D::releaseInteractor() {
    delete interactor;
    interactor = nullptr;
    // The world only borrows the tool: it must not keep a pointer to a freed one.
    if (world != nullptr) world->setInteractor(nullptr);
}

}  // namespace velmur
