#include "editor/ApplicationAddShape.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "building/BuildingCommand.h"
#include "building/BuildingDocument.h"
#include "building/BuildingPalette.h"
#include "building/BuildingStore.h"
#include "building/BuildingVoxel.h"
#include "building/ObjectBuilt.h"
#include "editor/AddShapeInteractor.h"
#include "exchange/Palette.h"
#include "geometry/MaterialBase.h"
#include "geometry/MaterialManager.h"
#include "render/GLHeaders.h"
#include "render/ShaderProgramBase.h"
#include "render/ShaderProgramManager.h"
#include "scene/Compound3D.h"
#include "world/World.h"

namespace velmur {

const char* ApplicationAddShape::className = "ApplicationAddShape";

namespace {

constexpr const char* buildingName = "Building";
constexpr float colorStep = 0.05f;
static_assert(ApplicationAddShape::colorCount == Palette::size);

ShaderProgramBase* findProgram(const char* name) {
    ShaderProgramManager* manager = ShaderProgramManager::getInstance();
    if (manager == nullptr) return nullptr;
    return static_cast<ShaderProgramBase*>(manager->getProgram(name));
}

ShaderProgramBase* multiProgram() { return findProgram("Multi"); }

float raised(float c) { return std::min(1.0f, c + colorStep); }
float lowered(float c) { return std::max(0.0f, c - colorStep); }

}  // namespace

ApplicationAddShape::ApplicationAddShape() {
    author = "Velmur technologies";
    version = versionText;
    updateFrequency = 20.0f;
}

// A run that stopped before releaseAll still owns its building and the compound.
ApplicationAddShape::~ApplicationAddShape() { releaseBuilding(); }

void ApplicationAddShape::releaseBuilding() {
    if (objectBuilt == nullptr) return;
    if (interactor != nullptr) buildingTool()->setBuilding(nullptr);
    if (world != nullptr) world->removeElement(buildingName);
    // The world no longer holds the compound: the building's avatars go with the document.
    document.reset();
    objectBuilt = nullptr;
}

AddShapeInteractor* ApplicationAddShape::buildingTool() const {
    // The only tool this application sets.
    return static_cast<AddShapeInteractor*>(interactor);
}

bool ApplicationAddShape::initGraphicObject() { return Application3D::initGraphicObject(); }

bool ApplicationAddShape::initWorld() {
    if (!BuildingVoxel::init()) return false;
    if (!initColors()) return false;
    setInteractor(new AddShapeInteractor());
    // The tool starts on its own axis; the Tab key steps the application's and hands it over,
    // so both must start on the same one or the first press would change nothing.
    interactor->setRotationAxis(rotationAxis);
    // Materials for the palette entries beyond the tool's own three: a block of such a code
    // read from a save keeps its colour instead of falling back to colour 0.
    Palette::registerMaterials();
    // The editor works without its panels: the keys reach every tool.
    (void)initPanels();
    if (!initBaseShape()) return false;
    buildingTool()->world = world;
    if (!buildingTool()->initCurrentAddShape()) {
        std::cout << "[ERROR] the building tool's marker could not be created" << std::endl;
        return false;
    }
    openDocument(!fileName.empty());
    if (document->fileUnreadable())
        // The log is a file: the person at the terminal is told too.
        std::cerr << "velmur-addshape: " << fileName
                  << " could not be read (see the log); editing a new building" << std::endl;
    initStatus();
    return true;
}

bool ApplicationAddShape::initBaseShape() {
    ShaderProgramBase* program = multiProgram();
    if (program == nullptr) return false;
    world->initializeShaderProgram(program);
    document = std::make_unique<BuildingDocument>(program);
    objectBuilt = &document->building();

    Compound3D* compound = objectBuilt->compound;
    Matrix4D* placement = compound->getMatrixObjectChange();
    placement->rotX(1.2f);
    placement->rotY(1.2f);
    placement->setPosition(0.0f, 0.0f, -10.0f);
    compound->changeMatrixObject();
    compound->make();
    compound->updateLimits();
    compound->updateBoundaries();

    world->addElement(buildingName, compound);
    if (interactor != nullptr) buildingTool()->setDocument(document.get());
    return true;
}

bool ApplicationAddShape::initColors() {
    for (int i = 0; i < colorCount; ++i) colors[i] = Palette::colour(static_cast<unsigned int>(i));
    return uploadColors();
}

void ApplicationAddShape::updateColor(float r, float g, float b) {
    Vector4D& color = colors[colorIndex];
    color = Vector4D(r, g, b, color.w);
    (void)uploadColors();
    // Saved with the building, undone and journalled as every edit.
    if (document) (void)document->apply(BuildingCommand::palette(unsigned(colorIndex), color));
}

void ApplicationAddShape::syncPalette() {
    if (!document || document->building().getPaletteRevision() == shownPalette) return;
    const BuildingPalette& palette = document->building().getPalette();
    shownPalette = document->building().getPaletteRevision();
    bool firstChanged = false;
    for (int i = 0; i < colorCount; ++i) {
        const Vector4D& c = palette.colour(unsigned(i));
        firstChanged = firstChanged || c.x != colors[i].x || c.y != colors[i].y ||
                       c.z != colors[i].z || c.w != colors[i].w;
        colors[i] = c;
    }
    if (firstChanged) (void)uploadColors();
    Vector4D all[BuildingPalette::size];
    for (unsigned int code = 0; code < BuildingPalette::size; ++code)
        all[code] = palette.colour(code);
    paletteTexture.upload(all);
    for (ShaderProgramBase* target :
         {multiProgram(), findProgram(AddShapeInteractor::markerProgramName)}) {
        if (target == nullptr) continue;
        ShaderProgramManager::getInstance()->useProgram(target);
        PaletteTexture::useIn(*target);
    }
}

bool ApplicationAddShape::uploadColors() {
    ShaderProgramBase* program = multiProgram();
    if (program == nullptr) return false;
    for (int i = 0; i < colorCount; ++i)
        std::cout << "color[" << i << "]: " << colors[i] << std::endl;
    // The tool's marker shows the block in the same colours.
    for (ShaderProgramBase* target :
         {program, findProgram(AddShapeInteractor::markerProgramName)}) {
        if (target == nullptr) continue;
        // Through the manager, which skips a use() of the program it believes current: a
        // program left unused behind its back would leave the next draw without a program.
        ShaderProgramManager::getInstance()->useProgram(target);
        target->setColors(colors, colorCount);
    }
    return true;
}

bool ApplicationAddShape::updateView() {
    actOnPendingFile();
    if (resetView) {
        resetView = false;
        world->setView(Matrix4D::getI4());
        // A building larger than the start view opens framed.
        (void)frameBuilding(true);
    }
    // The clusters changed since the last frame are uploaded once, whatever changed them.
    if (document) (void)document->refresh();
    syncPalette();
    updateStatus();
    Application3D::updateView();
    if (document) document->tick(glfwGetTime());
    return true;
}

bool ApplicationAddShape::releaseAll() {
    panels.shutdown();
    paletteTexture.release();
    releaseBuilding();
    BuildingStore::endService();
    return Application3D::releaseAll();
}

bool ApplicationAddShape::manageUndoKey(int key, int action, int mods) {
    if (!(mods & GLFW_MOD_CONTROL) || (key != GLFW_KEY_Z && key != GLFW_KEY_Y)) return false;
    if ((action != GLFW_PRESS && action != GLFW_REPEAT) || !document) return true;
    const bool redo = key == GLFW_KEY_Y || (mods & GLFW_MOD_SHIFT);
    std::cout << (redo ? "[Information] redo" : "[Information] undo") << std::endl;
    (void)(redo ? document->redo() : document->undo());
    return true;
}

void ApplicationAddShape::updateTitle() {
    unsavedEdits = document && document->unsaved();
    if (window == nullptr) return;
    std::string title = name + " - " + std::filesystem::path(saveName()).filename().string();
    if (unsavedEdits) title += " *";
    if (document && document->recovered() > 0)
        title += " (" + std::to_string(document->recovered()) + " edits recovered)";
    glfwSetWindowTitle(window, title.c_str());
}

void ApplicationAddShape::manageKey(GLFWwindow* window, int key, int scancode, int action,
                                    int mods) {
    // A text field or the file panel has the keyboard. Esc closes the file panel at once (the
    // keys that follow it are the tools' again), and Enter chooses even while the name field
    // does not have the keyboard yet.
    if (filePanel.isShown() && action == GLFW_PRESS) {
        if (key == GLFW_KEY_ESCAPE) {
            filePanel.hide();
            panels.releaseKeys();
            return;
        }
        if (key == GLFW_KEY_ENTER || key == GLFW_KEY_KP_ENTER) filePanel.confirm();
    }
    if (panelsTakeKey(key, scancode, action, mods) || filePanel.isShown()) return;
    // Ctrl+Z is not the Z of the camera: it stops here.
    if (manageUndoKey(key, action, mods) || manageControlKey(key, action, mods)) return;
    Application3D::manageKey(window, key, scancode, action, mods);
    if (action != GLFW_PRESS && action != GLFW_REPEAT) return;
    if (applyEditorToolKey(key, mods)) return;
    const Vector4D color = colors[colorIndex];
    switch (key) {
        case GLFW_KEY_F1:
            setCulling(true);
            break;
        case GLFW_KEY_F2:
            setCulling(false);
            break;
        case GLFW_KEY_F3:
            (void)saveBuilding();
            break;
        case GLFW_KEY_F4:
            loadBuilding();
            break;
        case GLFW_KEY_KP_1:
            updateColor(color.x, color.y, lowered(color.z));
            break;
        case GLFW_KEY_KP_3:
            updateColor(color.x, color.y, raised(color.z));
            break;
        case GLFW_KEY_KP_4:
            updateColor(color.x, lowered(color.y), color.z);
            break;
        case GLFW_KEY_KP_6:
            updateColor(color.x, raised(color.y), color.z);
            break;
        case GLFW_KEY_KP_7:
            updateColor(lowered(color.x), color.y, color.z);
            break;
        case GLFW_KEY_KP_9:
            updateColor(raised(color.x), color.y, color.z);
            break;
        case GLFW_KEY_KP_5:
            colorIndex = (colorIndex + 1) % colorCount;
            break;
        case GLFW_KEY_H:
            toggleHelp();
            break;
        case GLFW_KEY_F:
            // The marker follows the view that moved under the cursor.
            if (!(mods & (GLFW_MOD_CONTROL | GLFW_MOD_ALT)) && frameBuilding(false))
                pointAt(static_cast<int>(cursorX), static_cast<int>(cursorY));
            break;
        default:
            break;
    }
}

bool ApplicationAddShape::saveBuilding() {
    if (document && fileLocations().isShipped(saveName())) {
        // The installed files are the same for every user and replaced by the next update.
        std::cout << "[ERROR] not saved: " << saveName()
                  << " is part of the installed program; the edits stay in the journal "
                  << document->journalFileName() << std::endl;
        failure = "save failed: " + saveName() + " belongs to the installed program";
        return false;
    }
    if (!document) {
        std::cout << "[ERROR] no building to save" << std::endl;
        failure = "save failed: no building to save";
        return false;
    }
    beginWork("Saving " + saveName(), expectedSize(saveName()));
    const bool saved = document->save();
    endWork();
    if (saved) return true;
    failure = "save failed: " + document->failure();
    return false;
}

bool ApplicationAddShape::loadBuilding() {
    if (!document) return false;
    beginWork("Opening " + saveName(), 0);
    const bool loaded = document->load();
    endWork();
    if (!loaded) {
        failure = "load failed: " + document->failure();
        return false;
    }
    (void)document->refresh();
    (void)frameBuilding(true);
    // The building changed under a cursor that did not move.
    pointAt(static_cast<int>(cursorX), static_cast<int>(cursorY));
    return true;
}

}  // namespace velmur
